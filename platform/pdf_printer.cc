/*
 * Draws a print job's bytes as a PDF document in memory and hands it to a delivery function.
 * ReadPdfSettings turns the environment into paper, offsets and command, and SheetFor turns those
 * into the geometry a PdfPrinter keeps from its construction on. The bytes gathered by Write stay
 * in job_ until Finish lays them out, renders them through PdfFont and cairo, and delivers the
 * result. The width a job ends in is carried in compressed_ to the next one, so jobs must be
 * finished in the order they were printed.
 */
#include "platform/pdf_printer.h"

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

#include "platform/cp437.h"
#include "platform/file_error.h"
#include "platform/new_file.h"

namespace kx {

namespace {

// The range check in Millimetres uses this, but the message in ReadPdfSettings spells out the 200
// itself, so the two change together.
constexpr double kMaxOffsetMm = 200;

std::string Lower(std::string_view text) {
  std::string s(text);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The result is a view into the argument, so the text must outlive it.
std::string_view Trimmed(std::string_view text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// Copied to a string first because strtod needs a terminating zero. The whole text must be
// consumed, so "10mm" is refused, and the range test is written negated so that NaN fails it too.
std::optional<double> Millimetres(std::string_view text) {
  const std::string s(Trimmed(text));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !(v >= 0 && v <= kMaxOffsetMm)) return std::nullopt;
  return v;
}

// cairo calls this piece by piece as it produces the document; the closure is the string `out` of
// RenderPdf, which must outlive the surface.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// One FreeType library for the process: faces handed to cairo may outlive
// the printer in cairo's caches, and are freed by cairo through it.
FT_Library FreeTypeLibrary() {
  // Initialised on first use. If the initialiser throws, the static stays unset and the next call
  // tries again.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("The PDF printer cannot start FreeType.");
    return l;
  }();
  return library;
}

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

// The font drawn with and its measures, in ems.
class PdfFont {
 public:
  // Until DoneFace is attached, the constructor must free face_ itself on each failure, because
  // the destructor does not run for an object whose constructor threw. Afterwards the face belongs
  // to cairo.
  explicit PdfFont(const std::filesystem::path& file) {
    if (FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face_) != 0) {
      throw std::runtime_error("The PDF printer needs the font " + file.string() +
                               " (Debian package fonts-dejavu-core).");
    }
    const double units = face_->units_per_EM;
    // In a monospace font one advance serves for all characters, so '0' is measured for the rest.
    // FT_LOAD_NO_SCALE gives font units: an advance of 1233 in an em of 2048 becomes 0.602.
    const FT_UInt zero = FT_Get_Char_Index(face_, '0');
    if (units <= 0 || zero == 0 || FT_Load_Glyph(face_, zero, FT_LOAD_NO_SCALE) != 0 ||
        face_->glyph->advance.x <= 0) {
      FT_Done_Face(face_);
      throw std::runtime_error("The font " + file.string() + " is no monospace font the PDF printer can use.");
    }
    advance_ = face_->glyph->advance.x / units;
    ascent_ = face_->ascender / units;
    // FreeType gives the descender as a negative number below the baseline; it is kept here as a
    // positive depth.
    descent_ = -face_->descender / units;
    cairo_face_ = cairo_ft_font_face_create_for_ft_face(face_, FT_LOAD_NO_HINTING);
    // cairo tells user data apart by the key's address, so the key must be static.
    static cairo_user_data_key_t key;
    if (cairo_font_face_set_user_data(cairo_face_, &key, face_, DoneFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cairo_face_);
      FT_Done_Face(face_);
      throw std::runtime_error("The PDF printer is out of memory.");
    }
  }
  // Drops this object's reference only; DoneFace runs when cairo lets go of the last one.
  ~PdfFont() { cairo_font_face_destroy(cairo_face_); }
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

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

// Characters are as wide as their cells; their height is such that a line's
// characters, accents and descenders included, stay within its 1/6 inch.
struct Lettering {
  double height;
  double baseline;  // below the top of the line's band
  // The horizontal font size at which one advance fills a cell. With an advance of 0.602, normal
  // width gives 7.2 / 0.602 = 11.96 points and compressed 4.36 / 0.602 = 7.25.
  double Width(const PdfFont& font, bool compressed) const {
    return (compressed ? kCompressedPitch : kNormalPitch) / font.advance();
  }
};

Lettering LetteringFor(const PdfFont& font) {
  const double extent = font.ascent() + font.descent();
  const double height = std::min(kNormalPitch / font.advance(), 0.98 * kLinePitch / extent);
  return Lettering{height, (kLinePitch - extent * height) / 2 + font.ascent() * height};
}

std::string RenderPdf(const PrintedJob& job, const PaperGeometry& sheet, const PdfFont& font) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendToString, &out, sheet.width, sheet.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "KX");
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_face(cr, font.cairo_face());
  const Lettering lettering = LetteringFor(font);

  std::string text;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (const PrintedSheet& page : job.sheets) {
    const std::vector<PrintedGlyph>& all = page.glyphs;
    // A run: characters of one line in one width, drawn in one go.
    for (size_t i = 0; i < all.size();) {
      size_t end = i;
      text.clear();
      glyphs.clear();
      clusters.clear();
      const double baseline = LineTop(sheet, all[i].line) + lettering.baseline;
      // The first character always matches itself, so a run is never empty and the outer loop
      // moves on.
      for (; end < all.size() && all[end].line == all[i].line && all[end].compressed == all[i].compressed; ++end) {
        const size_t before = text.size();
        const char32_t c = Cp437ToUnicode(all[end].byte);
        AppendUtf8(text, c);
        glyphs.push_back(cairo_glyph_t{font.Glyph(c), all[end].x, baseline});
        // Ties one glyph to the UTF-8 bytes of its character, two for an accented e, so that text
        // copied from the PDF comes out right.
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(text.size() - before), 1});
      }
      cairo_matrix_t m;
      // A matrix rather than a font size, because width and height are scaled separately. It does
      // not move the glyphs, whose positions are already in points.
      cairo_matrix_init_scale(&m, lettering.Width(font, all[i].compressed), lettering.height);
      cairo_set_font_matrix(cr, &m);
      cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                             cairo_text_cluster_flags_t{});
      i = end;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // The end of the document is written here, so `out` is complete, and the status final, only
  // after this call.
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
  if (name.size() <= kFilePrefix.size() + kFileSuffix.size() || name.compare(0, kFilePrefix.size(), kFilePrefix) != 0 ||
      name.compare(name.size() - kFileSuffix.size(), kFileSuffix.size(), kFileSuffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(kFilePrefix.size(), name.size() - kFilePrefix.size() - kFileSuffix.size());
  // At most eight digits keeps std::stoi, and the numbers counted on from here, within an int.
  if (digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

// Four digits is the least, not the most: 7 gives LPT1-0007.pdf and 10000 gives LPT1-10000.pdf,
// which FileNumber reads back as well.
std::filesystem::path NumberedName(const std::filesystem::path& folder, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return folder / (std::string(kFilePrefix) + digits + std::string(kFileSuffix));
}

}  // namespace

std::optional<Paper> PaperFromName(std::string_view name) {
  const std::string n = Lower(Trimmed(name));
  if (n == "letter") return Paper::kLetter;
  if (n == "a4") return Paper::kA4;
  return std::nullopt;
}

// The first line that is neither blank nor a comment decides, by its first word; later lines are
// not tried. A file that cannot be opened yields no lines and so means Letter.
Paper PaperFromFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    return PaperFromName(t.substr(0, t.find_first_of(" \t"))).value_or(Paper::kLetter);
  }
  return Paper::kLetter;
}

// Split at the first comma; a second one ends up in the left part, which Millimetres then refuses.
// "12.5, 6" gives 12.5 and 6.
std::optional<std::pair<double, double>> OffsetFromText(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> top = Millimetres(text.substr(0, comma));
  const std::optional<double> left = Millimetres(text.substr(comma + 1));
  if (!top || !left) return std::nullopt;
  return std::make_pair(*top, *left);
}

PdfSettings ReadPdfSettings(std::string_view printer, const std::filesystem::path& papersize_file) {
  PdfSettings s;
  // "pdf:lp" gives the command "lp"; "pdf" and "pdf:" leave it empty.
  if (printer.size() > 4 && printer[3] == ':') s.command = std::string(Trimmed(printer.substr(4)));
  const char* paper = std::getenv("KX_PAPER");
  // A variable set to nothing counts as unset. Unlike an unknown name in the papersize file, a
  // wrong one here throws.
  if (paper && *paper) {
    const std::optional<Paper> p = PaperFromName(paper);
    if (!p) throw std::runtime_error("KX_PAPER must be letter or a4, not \"" + std::string(paper) + "\".");
    s.paper = *p;
  } else {
    s.paper = PaperFromFile(papersize_file);
  }
  const char* offset = std::getenv("KX_PDF_OFFSET");
  if (offset && *offset) {
    const auto o = OffsetFromText(offset);
    if (!o) {
      throw std::runtime_error("KX_PDF_OFFSET must be TOP,LEFT in millimetres (0 to 200), not \"" +
                               std::string(offset) + "\".");
    }
    s.top_mm = o->first;
    s.left_mm = o->second;
  }
  return s;
}

PaperGeometry SheetFor(const PdfSettings& settings, int page_length) {
  PaperGeometry g;
  // Letter needs no case, being what PaperGeometry starts with.
  if (settings.paper == Paper::kA4) {
    g.width = MillimetresToPoints(210);
    g.height = MillimetresToPoints(297);
  }
  g.top = MillimetresToPoints(settings.top_mm);
  g.left = MillimetresToPoints(settings.left_mm);
  // A page length PRT.CTL cannot mean (none, or negative) is the default.
  g.page_length = page_length >= 1 ? page_length : 66;
  return g;
}

PdfPrinter::PdfPrinter(const PrinterSetup& setup, const PdfSettings& settings, PdfDelivery deliver,
                       const std::filesystem::path& font_file)
    : codes_{setup.normal_width_codes, setup.compressed_width_codes},
      sheet_(SheetFor(settings, setup.page_length)),
      deliver_(std::move(deliver)),
      font_(std::make_unique<PdfFont>(font_file)) {}

// Defined here, where PdfFont is complete, as the unique_ptr needs to delete it.
PdfPrinter::~PdfPrinter() = default;

void PdfPrinter::Finish() {
  if (job_.empty()) return;
  const PrintedJob laid = LayOutJob(job_, codes_, sheet_, compressed_);
  // A failed delivery throws before the job is dropped.
  if (!laid.sheets.empty()) deliver_(RenderPdf(laid, sheet_, *font_));
  // Set only after delivery, so another try lays the job out from the same starting width. A job
  // without sheets still passes its width on.
  compressed_ = laid.compressed_at_end;
  job_.clear();
}

PdfDelivery NumberedPdfFiles(const std::filesystem::path& folder) {
  return [folder](std::string_view pdf) {
    // Numbers go on from the highest in the folder, so the files sort in
    // the order they were printed.
    int next = 1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      // With LPT1-0007.pdf the highest, 8 is tried first. Other names count as 0 and change
      // nothing.
      next = std::max(next, FileNumber(entry.path().filename().string()) + 1);
    }
    NewFile file;
    file.Create(folder / "LPT1.pdf");
    file.Append(pdf);
    // A name taken since the listing moves on to the next number, for up to 1000 names.
    for (int n = next; n < next + 1000; ++n) {
      if (file.CommitNew(NumberedName(folder, n))) return;
    }
    throw FileError(err::kFileExists);
  };
}

std::string MissingGlyphs(const std::filesystem::path& font_file) {
  PdfFont font(font_file);
  std::string missing;
  for (int b = 1; b <= 254; ++b) {
    if (b == ' ') continue;
    // Glyph 0 is FreeType's answer for a character the font lacks.
    if (font.Glyph(Cp437ToUnicode(static_cast<uint8_t>(b))) == 0) missing.push_back(static_cast<char>(b));
  }
  return missing;
}

}  // namespace kx
