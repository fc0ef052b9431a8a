// The PDF printer: the line printer's byte stream drawn on Letter or A4
// sheets (platform/printing/printed_page.h) as real text in an embedded monospace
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
// The settings (platform/printing/pdf_settings.h) and the font are read when a job
// starts, and a job they do not allow is refused with the reason. A page of
// the line printer goes inside the paper's margins, or, with an offset or
// as labels on continuous stock, exactly where the line printer would put
// it; a placed job (a label sheet) is drawn as placed, on its own paper,
// moved by the sheet offset. After each delivery the printer tells where the
// job went.
#ifndef KX_PLATFORM_PRINTING_PDF_PRINTER_H_
#define KX_PLATFORM_PRINTING_PDF_PRINTER_H_

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printing/pdf_settings.h"
#include "platform/printing/printed_page.h"
#include "platform/printing/printer.h"

namespace kx {

// The font file drawn with, from Debian's fonts-dejavu-core.
inline constexpr const char* kPdfFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class PdfFont;

// Takes a finished PDF document somewhere and says where, for the user
// ("Printed to LPT1-0003.pdf"); throws FileError when it cannot. A delivery
// that waits on something asks `interrupted` while it waits. A file it
// makes is never more open than `most_open` (see Printer::set_most_open).
using PdfDelivery = std::function<std::string(std::string_view pdf, const std::function<bool()>& interrupted,
                                              std::optional<mode_t> most_open)>;
// The settings a job of a kind uses; throws PrintJobRefused.
using PdfSettingsSource = std::function<PdfSettings(PdfJob job)>;

class PdfPrinter : public Printer {
 public:
  // Fixed settings; the font is loaded at once. Throws std::runtime_error
  // when the font file cannot be loaded.
  PdfPrinter(const PrinterSetup& setup, const PdfSettings& settings, PdfDelivery deliver,
             const std::filesystem::path& font_file = kPdfFontFile);
  // The settings read, and the font loaded, as each job starts.
  PdfPrinter(const PrinterSetup& setup, PdfSettingsSource settings, PdfDelivery deliver,
             const std::filesystem::path& font_file = kPdfFontFile);
  ~PdfPrinter() override;

  void Write(std::string_view bytes) override;
  void Finish() override;
  void Abandon() override;
  bool draws_on_paper() const override { return true; }
  void PrintPlaced(const PlacedJob& job) override;
  void set_line_placement(LinePlacement placement) override { placement_ = placement; }

 private:
  // Reads what a job of this kind needs; throws PrintJobRefused.
  PdfSettings StartJob(PdfJob job);

  WidthCodes codes_;
  int page_length_;
  PdfSettingsSource settings_;
  PdfDelivery deliver_;
  std::filesystem::path font_file_;
  std::unique_ptr<PdfFont> font_;
  LinePlacement placement_ = LinePlacement::kInsideMargins;
  // The settings of the job of lines under way, read at its first byte.
  std::optional<PdfSettings> job_settings_;
  LinePlacement job_placement_ = LinePlacement::kInsideMargins;
  std::string job_;
  // A printer stays in the width the last job left it in.
  bool compressed_ = false;
};

// Delivery into `folder` as the next free LPT1-NNNN.pdf.
PdfDelivery NumberedPdfFiles(const std::filesystem::path& folder);
// Delivery to a command run by the shell (platform/printing/print_command.h).
PdfDelivery PdfToCommand(const std::string& command);

// The code page 437 bytes (1 to 254) the font file has no glyph for.
std::string MissingGlyphs(const std::filesystem::path& font_file = kPdfFontFile);

}  // namespace kx

#endif  // KX_PLATFORM_PRINTING_PDF_PRINTER_H_
