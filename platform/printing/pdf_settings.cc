/*
 * Reads the PDF printer's settings from environment variables and the papersize file, and works
 * out from them where a page lies on the paper. ReadPdfSettings looks only at what the kind of job
 * uses, and SheetFor later turns the result into points. The parsers answer a malformed text with
 * nullopt; for a variable, Refuse makes that a PrintJobRefused naming the setting and its value,
 * while an unusable papersize file just means Letter.
 */
#include "platform/printing/pdf_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace kx {

namespace {

constexpr double kMaxOffsetMm = 200;
constexpr double kMaxMarginMm = 50;
constexpr double kMaxSheetOffsetMm = 10;

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A settings file may hold tabs and line ends as well as blanks, so this
// trim takes all four (the programs' own values are blank-filled only).
std::string_view Trimmed(std::string_view text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// Two numbers separated by a comma, each within [low, high].
std::optional<std::pair<double, double>> NumberPair(std::string_view text, double low, double high) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A minus sign is let through only when the range goes below zero. In "1,2,3" the second part is
  // "2,3", which DecimalNumber turns down.
  const std::optional<double> a = DecimalNumber(text.substr(0, comma), low < 0);
  const std::optional<double> b = DecimalNumber(text.substr(comma + 1), low < 0);
  if (!a || !b || *a < low || *a > high || *b < low || *b > high) return std::nullopt;
  return std::make_pair(*a, *b);
}

// A variable set to nothing counts as not set, so it gets the default instead of a refusal.
const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

[[noreturn]] void Refuse(const char* name, const std::string& allowed, const char* value) {
  throw PrintJobRefused(std::string(name) + " must be " + allowed + ", not \"" + value + "\".");
}

}  // namespace

std::optional<Paper> PaperFromName(std::string_view name) {
  const std::string n = Lower(Trimmed(name));
  if (n == "letter") return Paper::kLetter;
  if (n == "a4") return Paper::kA4;
  return std::nullopt;
}

Paper PaperFromFile(const std::filesystem::path& file) {
  // Opened without waiting (a FIFO would wait for a writer), and read only
  // when it is a regular file, and then only its beginning.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Paper::kLetter;
  struct stat st;
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.resize(kMaxPapersizeBytes);
    size_t got = 0;
    // A read may return less than asked or be interrupted by a signal, so it goes on until the
    // buffer is full, the file ends or an error comes; what was read by then is used.
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view t = Trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (t.empty() || t[0] == '#') continue;
    // The first line that is neither blank nor a comment decides, by its first word alone. A name
    // not known there means Letter, and later lines are not looked at.
    return PaperFromName(t.substr(0, t.find_first_of(" \t"))).value_or(Paper::kLetter);
  }
  return Paper::kLetter;
}

// The characters are checked before the conversion because from_chars would also take "inf" and
// "nan". Only digits and one point pass, so "1e999", "0x10" and "+1" are refused, and so is "."
// for want of a digit. The conversion ignores the locale: the decimal sign is always a point.
std::optional<double> DecimalNumber(std::string_view text, bool negative_allowed) {
  const std::string_view t = Trimmed(text);
  size_t i = 0;
  if (negative_allowed && !t.empty() && t[0] == '-') i = 1;
  size_t digits = 0, points = 0;
  for (size_t k = i; k < t.size(); ++k) {
    if (t[k] >= '0' && t[k] <= '9') {
      ++digits;
    } else if (t[k] == '.' && points == 0) {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || digits > 12) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<std::pair<double, double>> OffsetFromText(std::string_view text) {
  return NumberPair(text, 0, kMaxOffsetMm);
}

std::string PdfCommand(std::string_view printer) {
  // Only the colon in fourth place is checked, not the characters before it. "pdf:lp -d office"
  // gives "lp -d office"; "pdf" and "pdf:" give an empty command.
  if (printer.size() > 4 && printer[3] == ':') return std::string(Trimmed(printer.substr(4)));
  return "";
}

PdfSettings ReadPdfSettings(std::string_view printer, const std::filesystem::path& papersize_file, PdfJob job) {
  PdfSettings s;
  s.command = PdfCommand(printer);
  // A sheet job returns before paper, page offset and margin are read, so a wrong value in one of
  // those does not refuse it.
  if (job == PdfJob::kSheet) {
    if (const char* offset = Setting("KX_SHEET_OFFSET")) {
      const auto o = NumberPair(offset, -kMaxSheetOffsetMm, kMaxSheetOffsetMm);
      if (!o) Refuse("KX_SHEET_OFFSET", "DOWN,RIGHT in millimetres (each -10 to 10, for example 1.5,-0.5)", offset);
      s.sheet_down_mm = o->first;
      s.sheet_right_mm = o->second;
    }
    return s;
  }
  if (const char* paper = Setting("KX_PAPER")) {
    const std::optional<Paper> p = PaperFromName(paper);
    if (!p) Refuse("KX_PAPER", "letter or a4", paper);
    s.paper = *p;
  } else {
    s.paper = PaperFromFile(papersize_file);
  }
  if (const char* offset = Setting("KX_PDF_OFFSET")) {
    const auto o = OffsetFromText(offset);
    if (!o) Refuse("KX_PDF_OFFSET", "TOP,LEFT in millimetres (each 0 to 200, for example 14.8,0)", offset);
    s.offset_given = true;
    s.top_mm = o->first;
    s.left_mm = o->second;
  }
  // The margin is read only where SheetFor can use it: an offset places the page exactly and makes
  // the margin meaningless.
  if (job == PdfJob::kPage && !s.offset_given) {
    if (const char* margin = Setting("KX_PDF_MARGIN")) {
      const std::optional<double> m = DecimalNumber(margin);
      if (!m || *m > kMaxMarginMm) Refuse("KX_PDF_MARGIN", "millimetres from 0 to 50 (for example 6.35)", margin);
      s.margin_mm = *m;
    }
  }
  return s;
}

PaperGeometry SheetFor(const PdfSettings& settings, int page_length, LinePlacement placement) {
  PaperGeometry g;
  const PaperSize size = SizeOf(settings.paper);
  g.width = size.width;
  g.height = size.height;
  // A page length PRT.CTL cannot mean (none, or negative) is the default.
  g.page_length = page_length >= 1 ? page_length : kDefaultPageLength;
  // Placed exactly: the page is neither shrunk nor centred, and the scale stays at the default of
  // PaperGeometry.
  if (settings.offset_given || placement == LinePlacement::kAsLinePrinter) {
    g.top = MillimetresToPoints(settings.top_mm);
    g.left = MillimetresToPoints(settings.left_mm);
    return g;
  }
  const double margin = MillimetresToPoints(settings.margin_mm);
  const double page_height = g.page_length * kLinePitch;
  // The smaller factor is used both ways, so the page keeps its proportions, and 1.0 keeps it from
  // being enlarged. A page 792 points high with 756 points between the margins gets at most 756 /
  // 792, about 0.95.
  g.scale = std::min({1.0, (g.width - 2 * margin) / kPageWidth, (g.height - 2 * margin) / page_height});
  g.left = (g.width - kPageWidth * g.scale) / 2;
  // Room left over in height stays at the bottom; only the width is centred.
  g.top = margin;
  return g;
}

}  // namespace kx
