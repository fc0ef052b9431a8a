/*
 * Turns print jobs into PDF documents and hands each to a delivery function. Bytes from Write pile
 * up until Finish lays them out as sheets, while PrintPlaced takes a job whose marks already have
 * positions; both become DrawnPage lists, so one renderer, RenderPdf, serves them. It builds the
 * document in memory, and only a complete one reaches the delivery, which makes a numbered file or
 * feeds a command. StartJob must come before any drawing, because it reads the settings and makes
 * sure the font is loaded.
 */
#include "platform/printing/pdf_printer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/files/file_error.h"
#include "platform/files/new_file.h"
#include "platform/printing/print_command.h"

namespace kx {

namespace {

// Cairo calls this for each piece of the document as it is written; closure is the string
// RenderPdf returns, so that string has to outlive the surface.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One FreeType library for the process: faces handed to cairo may outlive
// the printer in cairo's caches, and are freed by cairo through it.
FT_Library FreeTypeLibrary() {
  // A static's initialiser that throws leaves it uninitialised, so a failed start is tried again
  // at the next call.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("The PDF printer cannot start FreeType.");
    return l;
  }();
  return library;
}

// Runs when cairo drops its last reference to the font face, which may be later than the end of
// the PdfFont that made it.
void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

// The font drawn with and its measures, in ems.
class PdfFont {
 public:
  explicit PdfFont(const std::filesystem::path& file) {
    if (FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face_) != 0) {
      throw PrintJobRefused("The PDF printer needs the font " + file.string() +
                            " (Debian package fonts-dejavu-core).");
    }
    const double units = face_->units_per_EM;
    const FT_UInt zero = FT_Get_Char_Index(face_, '0');
    // The digit zero stands for every character's width. FT_LOAD_NO_SCALE gives its advance in
    // font units, so no size has to be set first; dividing by the units per em makes it a measure
    // in ems, for example 1233 / 2048, about 0.602.
    if (units <= 0 || zero == 0 || FT_Load_Glyph(face_, zero, FT_LOAD_NO_SCALE) != 0 ||
        face_->glyph->advance.x <= 0) {
      FT_Done_Face(face_);
      throw PrintJobRefused("The font " + file.string() + " is no monospace font the PDF printer can use.");
    }
    advance_ = face_->glyph->advance.x / units;
    ascent_ = face_->ascender / units;
    // FreeType counts the descender as negative below the baseline; the sign is turned so that
    // ascent and descent can be added up.
    descent_ = -face_->descender / units;
    cairo_face_ = cairo_ft_font_face_create_for_ft_face(face_, FT_LOAD_NO_HINTING);
    static cairo_user_data_key_t key;
    // On success cairo owns face_ and frees it through DoneFace. On failure nobody does, and a
    // constructor that throws gets no destructor call, so both faces are released here.
    if (cairo_font_face_set_user_data(cairo_face_, &key, face_, DoneFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cairo_face_);
      FT_Done_Face(face_);
      throw PrintJobRefused("The PDF printer is out of memory.");
    }
  }
  ~PdfFont() { cairo_font_face_destroy(cairo_face_); }
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // Gives 0 for a character the font lacks, which MissingGlyphs relies on.
  FT_UInt Glyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }
  cairo_font_face_t* cairo_face() const { return cairo_face_; }
  double advance() const { return advance_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

 private:
  FT_Face face_ = nullptr;
  cairo_font_face_t* cairo_face_ = nullptr;
  double advance_ = 0.6, ascent_ = 0.8, descent_ = 0.2;
};

namespace {

// A run of characters drawn in one go: one line's, in one pitch.
struct GlyphRun {
  double top;           // of the line's band
  double char_pitch;    // the width of a character's cell
  double letter_pitch;  // the cell width the letters' height is made for
  double line_pitch;    // the height of the band
  std::vector<std::pair<double, unsigned char>> glyphs;  // left edge of the cell, code page 437
};

struct DrawnPage {
  std::vector<GlyphRun> runs;
  std::vector<PlacedBox> boxes;
};

// Characters are as wide as their cells; their height is such that a line's
// characters, accents and descenders included, stay within its band. A
// compressed character keeps the height of a normal one.
struct Lettering {
  double width, height;
  double baseline;  // below the top of the band
};

// The height is the smaller of what the letter pitch asks for and 98% of what fits the band. With
// advance 0.6, ascent 0.8, descent 0.2, both pitches 6 and a band of 12, the limits are 10 and
// 11.76, so the height is 10 and the baseline lies (12 - 10) / 2 + 8 = 9 below the top. A
// char_pitch of 3 would halve the width to 5 and leave the height at 10.
Lettering LetteringFor(const PdfFont& font, const GlyphRun& run) {
  const double extent = font.ascent() + font.descent();
  const double height = std::min(run.letter_pitch / font.advance(), 0.98 * run.line_pitch / extent);
  return Lettering{run.char_pitch / font.advance(), height,
                   (run.line_pitch - extent * height) / 2 + font.ascent() * height};
}

// The line printer's sheets as runs: the characters of one line in one width.
std::vector<DrawnPage> DrawnPages(const PrintedJob& job, const PaperGeometry& sheet) {
  std::vector<DrawnPage> pages;
  for (const PrintedSheet& printed : job.sheets) {
    DrawnPage page;
    const std::vector<PrintedGlyph>& all = printed.glyphs;
    for (size_t i = 0; i < all.size();) {
      // The sheet must be the one the job was laid out with, since the glyphs' x values are taken
      // as they are while tops and pitches are worked out from it here.
      GlyphRun run{LineTop(sheet, all[i].line),
                   (all[i].compressed ? kCompressedPitch : kNormalPitch) * sheet.scale, kNormalPitch * sheet.scale,
                   kLinePitch * sheet.scale, {}};
      size_t end = i;
      // The glyph at i always matches itself, so each run holds at least one and the outer loop
      // moves on. A line that goes from normal to compressed and back gives three runs with the
      // same top.
      for (; end < all.size() && all[end].line == all[i].line && all[end].compressed == all[i].compressed; ++end) {
        run.glyphs.emplace_back(all[end].x, all[end].byte);
      }
      page.runs.push_back(std::move(run));
      i = end;
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

// A placed job's pages, every mark moved by (right, down).
std::vector<DrawnPage> DrawnPages(const PlacedJob& job, double right, double down) {
  std::vector<DrawnPage> pages;
  for (const PlacedPage& placed : job.pages) {
    DrawnPage page;
    for (const PlacedLine& line : placed.lines) {
      // The line's own pitch also sets the letters' height, so narrow placed text gets lower as
      // well, unlike compressed text of the line printer.
      GlyphRun run{line.top + down, line.char_pitch, line.char_pitch, line.line_pitch, {}};
      for (const PlacedCell& cell : CellsOf(line.text)) {
        run.glyphs.emplace_back(line.left + right + cell.column * line.char_pitch, cell.byte);
      }
      if (!run.glyphs.empty()) page.runs.push_back(std::move(run));
    }
    for (PlacedBox box : placed.boxes) {
      box.left += right;
      box.top += down;
      page.boxes.push_back(box);
    }
    // A page without marks is kept too, so the document has as many pages as the job.
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string RenderPdf(const std::vector<DrawnPage>& pages, PaperSize paper, const PdfFont& font) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendToString, &out, paper.width, paper.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KX");
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_face(cr, font.cairo_face());

  std::string text;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (const DrawnPage& page : pages) {
    for (const GlyphRun& run : page.runs) {
      const Lettering lettering = LetteringFor(font, run);
      const double baseline = run.top + lettering.baseline;
      text.clear();
      glyphs.clear();
      clusters.clear();
      for (const auto& [x, byte] : run.glyphs) {
        const size_t before = text.size();
        const char32_t c = Cp437ToUnicode(byte);
        AppendUtf8(text, c);
        glyphs.push_back(cairo_glyph_t{font.Glyph(c), x, baseline});
        // One cluster ties one glyph to its UTF-8 bytes, 2 for é and 3 for ╔, so that a reader can
        // give the text back. The clusters must add up to exactly the whole text and all glyphs,
        // or cairo refuses the call.
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(text.size() - before), 1});
      }
      cairo_matrix_t m;
      // Width and height are scaled apart, which is how a compressed character gets narrower
      // without getting lower.
      cairo_matrix_init_scale(&m, lettering.width, lettering.height);
      cairo_set_font_matrix(cr, &m);
      cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                             cairo_text_cluster_flags_t{});
    }
    cairo_set_line_width(cr, 0.5);
    for (const PlacedBox& box : page.boxes) {
      const double dash = 2;
      // A count of 0 turns dashing off; with one length, dashes and gaps are both 2 points. The
      // dash stays set in the context, so it is set anew for each box.
      cairo_set_dash(cr, &dash, box.dashed ? 1 : 0, 0);
      cairo_rectangle(cr, box.left, box.top, box.width, box.height);
      cairo_stroke(cr);
    }
    // Ends the page but keeps colour and font face, which is why those are set once before the
    // loop.
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the document through AppendToString, so the status is read after
  // it and the string is complete only then.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw FileError(err::kDeviceIoError);
  return out;
}

constexpr std::string_view kFilePrefix = "LPT1-";
constexpr std::string_view kFileSuffix = ".pdf";

// The number of a file named LPT1-NNNN.pdf, or 0.
int FileNumber(const std::string& name) {
  // At least one character must stand between prefix and suffix: LPT1-0012.pdf gives 12, LPT1-.pdf
  // gives 0.
  if (name.size() <= kFilePrefix.size() + kFileSuffix.size() || name.compare(0, kFilePrefix.size(), kFilePrefix) != 0 ||
      name.compare(name.size() - kFileSuffix.size(), kFileSuffix.size(), kFileSuffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(kFilePrefix.size(), name.size() - kFilePrefix.size() - kFileSuffix.size());
  // Eight digits at most keep the number, and the sums made with it later, within an int.
  if (digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

std::filesystem::path NumberedName(const std::filesystem::path& folder, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return folder / (std::string(kFilePrefix) + digits + std::string(kFileSuffix));
}

}  // namespace

PdfPrinter::PdfPrinter(const PrinterSetup& setup, const PdfSettings& settings, PdfDelivery deliver,
                       const std::filesystem::path& font_file)
    : PdfPrinter(setup, PdfSettingsSource([settings](PdfJob) { return settings; }), std::move(deliver), font_file) {
  // Loaded now rather than at the first job, so a bad font file makes the constructor throw;
  // StartJob then finds the font in place.
  font_ = std::make_unique<PdfFont>(font_file_);
}

PdfPrinter::PdfPrinter(const PrinterSetup& setup, PdfSettingsSource settings, PdfDelivery deliver,
                       const std::filesystem::path& font_file)
    : codes_(setup.width_codes),
      page_length_(setup.page_length),
      settings_(std::move(settings)),
      deliver_(std::move(deliver)),
      font_file_(font_file) {}

// Defined here because destroying the unique_ptr needs the complete PdfFont, which the header only
// declares.
PdfPrinter::~PdfPrinter() = default;

// Settings are read anew for each job, but the font is loaded once and kept. A load that throws
// leaves font_ empty, so the next job tries again.
PdfSettings PdfPrinter::StartJob(PdfJob job) {
  PdfSettings settings = settings_(job);
  if (!font_) font_ = std::make_unique<PdfFont>(font_file_);
  return settings;
}

void PdfPrinter::Write(std::string_view bytes) {
  // The job starts with its first piece, even an empty one (a printer
  // being opened): a setting that does not allow it is told at once.
  if (!job_settings_) {
    // When this throws, no bytes are taken and job_settings_ stays unset, so the next Write starts
    // the job again.
    job_settings_ = StartJob(placement_ == LinePlacement::kAsLinePrinter ? PdfJob::kLinePrinter : PdfJob::kPage);
    // Fixed for the whole job: a placement set halfway counts from the next job on.
    job_placement_ = placement_;
  }
  job_.append(bytes);
}

void PdfPrinter::Finish() {
  // A job that has bytes also has settings, since Write reads them before it appends. An opened
  // but empty job drops its settings here, so the next one reads fresh ones.
  if (job_.empty()) {
    job_settings_.reset();
    return;
  }
  const PaperGeometry sheet = SheetFor(*job_settings_, page_length_, job_placement_);
  const PrintedJob laid = LayOutJob(job_, codes_, sheet, compressed_);
  // A failed delivery throws before the job is dropped.
  if (!laid.sheets.empty()) {
    set_delivery_note(deliver_(RenderPdf(DrawnPages(laid, sheet), SizeOf(job_settings_->paper), *font_),
                               wait_interrupt(), most_open()));
  }
  // Updated only after delivery, so a retry lays the job out from the same starting width. A job
  // without sheets still gets here, and its width change carries over.
  compressed_ = laid.compressed_at_end;
  job_.clear();
  job_settings_.reset();
}

void PdfPrinter::Abandon() {
  job_.clear();
  job_settings_.reset();
}

// Leaves job_ alone, so lines collected so far stay for their own Finish. The settings give only
// the offset; the paper is the job's own.
void PdfPrinter::PrintPlaced(const PlacedJob& job) {
  const PdfSettings settings = StartJob(PdfJob::kSheet);
  if (job.pages.empty()) return;
  const std::vector<DrawnPage> pages =
      DrawnPages(job, MillimetresToPoints(settings.sheet_right_mm), MillimetresToPoints(settings.sheet_down_mm));
  set_delivery_note(deliver_(RenderPdf(pages, SizeOf(job.paper), *font_), wait_interrupt(), most_open()));
}

PdfDelivery NumberedPdfFiles(const std::filesystem::path& folder) {
  return [folder](std::string_view pdf, const std::function<bool()>&, std::optional<mode_t> most_open) {
    // Numbers go on from the highest in the folder, so the files sort in
    // the order they were printed.
    int next = 1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      // One above the highest number found: LPT1-0002.pdf alone leads to 3, even though 1 is free.
      // Other names count as 0, and a folder that cannot be opened leaves next at 1.
      next = std::max(next, FileNumber(entry.path().filename().string()) + 1);
    }
    NewFile file;
    file.Create(folder / "LPT1.pdf", NewFileOptions{.most_open = most_open});
    file.Append(pdf);
    for (int n = next; n < next + 1000; ++n) {
      const std::filesystem::path name = NumberedName(folder, n);
      // A name taken since the scan makes this false, and the next number is tried, up to 1000 of
      // them.
      if (file.CommitNew(name)) return "Printed to " + name.filename().string();
    }
    throw FileError(err::kFileExists);
  };
}

PdfDelivery PdfToCommand(const std::string& command) {
  // The file mode limit is not used, as no file is made here; the interrupt check is passed on to
  // the running command.
  return [command](std::string_view pdf, const std::function<bool()>& interrupted, std::optional<mode_t>) {
    RunPrintCommand(command, pdf, interrupted);
    return "Sent to " + command;
  };
}

std::string MissingGlyphs(const std::filesystem::path& font_file) {
  PdfFont font(font_file);
  std::string missing;
  for (int b = 1; b <= 254; ++b) {
    // The blank is left out of the check, as it has nothing to draw.
    if (b == ' ') continue;
    if (font.Glyph(Cp437ToUnicode(static_cast<uint8_t>(b))) == 0) missing.push_back(static_cast<char>(b));
  }
  return missing;
}

}  // namespace kx
