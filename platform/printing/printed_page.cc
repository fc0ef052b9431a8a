#include "platform/printing/printed_page.h"

#include <algorithm>

namespace kx {

namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kFormFeed = 12;
constexpr unsigned char kCarriageReturn = 13;

class Carriage {
 public:
  Carriage(const PaperGeometry& paper, bool compressed) : paper_(paper), compressed_(compressed) {}

  void set_compressed(bool on) { compressed_ = on; }
  bool compressed() const { return compressed_; }
  double pitch() const { return (compressed_ ? kCompressedPitch : kNormalPitch) * paper_.scale; }

  void Put(unsigned char byte) {
    touched_ = true;
    // A character is drawn only when its whole cell is on the paper.
    const double x = paper_.left + head_;
    if (byte != ' ' && byte != 0xFF && x >= 0 && x + pitch() <= paper_.width + 1e-6) {
      sheet_.glyphs.push_back(PrintedGlyph{x, line_, compressed_, byte});
    }
    head_ += pitch();
  }
  void Back() { head_ = std::max(0.0, head_ - pitch()); }
  void Return() { head_ = 0; }
  void Feed() {
    touched_ = true;
    ++line_;
    const bool past_bottom = LineTop(paper_, line_) + kLinePitch * paper_.scale > paper_.height + 1e-6;
    if (line_ >= paper_.page_length || past_bottom) Eject();
  }
  // Form feed: to the top of the next sheet, unless the printer stands at
  // the top of a fresh one.
  void TopOfForm() {
    if (touched_) Eject();
    head_ = 0;
  }
  std::vector<PrintedSheet> Finish() {
    if (!sheet_.glyphs.empty()) sheets_.push_back(std::move(sheet_));
    return std::move(sheets_);
  }

 private:
  void Eject() {
    sheets_.push_back(std::move(sheet_));
    sheet_ = PrintedSheet{};
    line_ = 0;
    touched_ = false;
  }

  const PaperGeometry& paper_;
  bool compressed_;
  double head_ = 0;  // from the grid's left edge
  int line_ = 0;
  bool touched_ = false;
  PrintedSheet sheet_;
  std::vector<PrintedSheet> sheets_;
};

bool StartsWith(std::string_view bytes, size_t at, const std::string& code) {
  return !code.empty() && bytes.substr(at, code.size()) == code;
}

}  // namespace

PaperSize SizeOf(Paper paper) {
  if (paper == Paper::kA4) return PaperSize{MillimetresToPoints(210), MillimetresToPoints(297)};
  return PaperSize{612, 792};
}

std::vector<PlacedCell> CellsOf(std::string_view text) {
  std::vector<PlacedCell> cells;
  int column = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == kBackspace) {
      column = std::max(0, column - 1);
      continue;
    }
    // As on the line printer: other control bytes take no cell.
    if (byte < ' ') continue;
    if (byte != ' ' && byte != 0xFF) cells.push_back(PlacedCell{column, byte});
    ++column;
  }
  return cells;
}

PrintedJob LayOutJob(std::string_view bytes, const WidthCodes& codes, const PaperGeometry& paper,
                     bool compressed_at_start) {
  Carriage carriage(paper, compressed_at_start);
  for (size_t i = 0; i < bytes.size();) {
    // When one code begins with the other, the longer one is meant.
    const bool to_compressed = StartsWith(bytes, i, codes.compressed);
    const bool to_normal = StartsWith(bytes, i, codes.normal);
    if (to_compressed && (!to_normal || codes.compressed.size() >= codes.normal.size())) {
      carriage.set_compressed(true);
      i += codes.compressed.size();
      continue;
    }
    if (to_normal) {
      carriage.set_compressed(false);
      i += codes.normal.size();
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    switch (byte) {
      case kCarriageReturn: carriage.Return(); break;
      case kLineFeed: carriage.Feed(); break;
      case kBackspace: carriage.Back(); break;
      case kFormFeed: carriage.TopOfForm(); break;
      default:
        // Other control bytes steer a printer; they leave no mark.
        if (byte >= 32) carriage.Put(byte);
        break;
    }
  }
  PrintedJob job;
  job.compressed_at_end = carriage.compressed();
  job.sheets = carriage.Finish();
  return job;
}

}  // namespace kx
