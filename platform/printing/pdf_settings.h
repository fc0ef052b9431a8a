// The settings of the PDF printer, from the environment, read when a job
// starts (a wrong one refuses that job, never a program's start):
//
//   KX_PRINTER=pdf or pdf:COMMAND
//   KX_PAPER=letter|a4         default: the system's paper (/etc/papersize), else Letter
//   KX_PDF_MARGIN=MM           0 to 50, default 6.35 (a quarter inch): the page
//                              inside that margin on every side
//   KX_PDF_OFFSET=TOP,LEFT     0 to 200 mm: the line printer's exact page from
//                              that offset instead (0,0 included)
//   KX_SHEET_OFFSET=DOWN,RIGHT -10 to 10 mm: moves every label of a named sheet
//
// Numbers are decimal (12, 6.35), nothing else. Each job reads only what it
// uses: a page the paper, the offset and the margin; a job of labels on
// continuous stock the paper and the offset; a named sheet (whose paper is
// its own) the sheet offset.
#ifndef KX_PLATFORM_PRINTING_PDF_SETTINGS_H_
#define KX_PLATFORM_PRINTING_PDF_SETTINGS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/printing/printed_page.h"
#include "platform/printing/printer.h"

namespace kx {

inline constexpr double kDefaultPdfMarginMm = 6.35;
// The system's paper; read as any outside file: a regular file only, never
// waited on, at most this many bytes of it.
inline constexpr const char* kSystemPapersizeFile = "/etc/papersize";
inline constexpr size_t kMaxPapersizeBytes = 4096;

// "letter" or "a4", any case.
std::optional<Paper> PaperFromName(std::string_view name);
// The paper a papersize file names (its first line that is not a comment),
// Letter when it names none or none that is known, or is no regular file.
Paper PaperFromFile(const std::filesystem::path& file);
// A decimal number: digits with an optional decimal point, a leading minus
// when `negative_allowed`; blanks around it are ignored.
std::optional<double> DecimalNumber(std::string_view text, bool negative_allowed = false);
// "TOP,LEFT" in millimetres; nullopt when it is not two numbers, each
// from 0 up to 200.
std::optional<std::pair<double, double>> OffsetFromText(std::string_view text);

struct PdfSettings {
  Paper paper = Paper::kLetter;
  // KX_PDF_OFFSET, when given: pages keep the line printer's geometry.
  bool offset_given = false;
  double top_mm = 0, left_mm = 0;
  double margin_mm = kDefaultPdfMarginMm;
  // KX_SHEET_OFFSET.
  double sheet_down_mm = 0, sheet_right_mm = 0;
  std::string command;  // empty: a numbered file in the data folder
};

// The command of a KX_PRINTER value "pdf:COMMAND"; empty for "pdf".
std::string PdfCommand(std::string_view printer);

// What a job is, for the settings it needs.
enum class PdfJob { kPage, kLinePrinter, kSheet };

// The settings for the KX_PRINTER value `printer` ("pdf" or "pdf:COMMAND")
// that a job of kind `job` uses, from the environment and `papersize_file`.
// Throws PrintJobRefused naming the setting that is wrong and the values it
// may have.
PdfSettings ReadPdfSettings(std::string_view printer, const std::filesystem::path& papersize_file,
                            PdfJob job = PdfJob::kPage);

// Where the lines of a job go on the paper: a page of `page_length` lines
// inside the margins (scaled down evenly where it does not fit, never up),
// or, with an offset given or placed as by the line printer, the line
// printer's grid from the offset.
PaperGeometry SheetFor(const PdfSettings& settings, int page_length,
                       LinePlacement placement = LinePlacement::kInsideMargins);

}  // namespace kx

#endif  // KX_PLATFORM_PRINTING_PDF_SETTINGS_H_
