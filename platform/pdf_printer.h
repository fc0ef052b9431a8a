// The PDF printer: the line printer's byte stream drawn on Letter or A4
// sheets (platform/printed_page.h) as real text in an embedded monospace
// font that has every glyph of code page 437, written with cairo's PDF
// surface.
//
// Each print job is collected whole and becomes one PDF document when the
// job ends: a new numbered file LPT1-0001.pdf, LPT1-0002.pdf, ... in the data
// folder, written beside its name and given the name only when complete and
// only when no file has it (an existing file is never replaced), or piped
// to a command. A job that cannot be delivered is kept for another try, so
// no half PDF is ever left. A job that prints nothing makes no document.
//
// Settings, from the environment:
//   KX_PRINTER=pdf or pdf:COMMAND
//   KX_PAPER=letter|a4        default: the system's paper (/etc/papersize), else Letter
//   KX_PDF_OFFSET=TOP,LEFT    millimetres from the paper's top-left corner to the grid
#ifndef KX_PLATFORM_PDF_PRINTER_H_
#define KX_PLATFORM_PDF_PRINTER_H_

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printed_page.h"
#include "platform/printer.h"

namespace kx {

enum class Paper { kLetter, kA4 };

// "letter" or "a4", any case.
std::optional<Paper> PaperFromName(std::string_view name);
// The paper a papersize file names (its first line that is not a comment),
// Letter when it names none or none that is known.
Paper PaperFromFile(const std::filesystem::path& file);
// "TOP,LEFT" in millimetres; nullopt when it is not two numbers, each
// from 0 up to 200.
std::optional<std::pair<double, double>> OffsetFromText(std::string_view text);

struct PdfSettings {
  Paper paper = Paper::kLetter;
  double top_mm = 0, left_mm = 0;
  std::string command;  // empty: a numbered file in the data folder
};

// The settings for the KX_PRINTER value `printer` ("pdf" or "pdf:COMMAND")
// from KX_PAPER, KX_PDF_OFFSET and `papersize_file`. Throws
// std::runtime_error naming the setting that is wrong.
PdfSettings ReadPdfSettings(std::string_view printer, const std::filesystem::path& papersize_file);

PaperGeometry SheetFor(const PdfSettings& settings, int page_length);

// The font file drawn with, from Debian's fonts-dejavu-core.
inline constexpr const char* kPdfFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class PdfFont;

// Takes a finished PDF document somewhere; throws FileError when it cannot.
using PdfDelivery = std::function<void(std::string_view pdf)>;

class PdfPrinter : public Printer {
 public:
  // Throws std::runtime_error when the font file cannot be loaded.
  PdfPrinter(const PrinterSetup& setup, const PdfSettings& settings, PdfDelivery deliver,
             const std::filesystem::path& font_file = kPdfFontFile);
  ~PdfPrinter() override;

  void Write(std::string_view bytes) override { job_.append(bytes); }
  void Finish() override;
  void Abandon() override { job_.clear(); }

 private:
  WidthCodes codes_;
  PaperGeometry sheet_;
  PdfDelivery deliver_;
  std::unique_ptr<PdfFont> font_;
  std::string job_;
  // A printer stays in the width the last job left it in.
  bool compressed_ = false;
};

// Delivery into `folder` as the next free LPT1-NNNN.pdf.
PdfDelivery NumberedPdfFiles(const std::filesystem::path& folder);

// The code page 437 bytes (1 to 254) the font file has no glyph for.
std::string MissingGlyphs(const std::filesystem::path& font_file = kPdfFontFile);

}  // namespace kx

#endif  // KX_PLATFORM_PDF_PRINTER_H_
