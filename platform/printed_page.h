// The line printer on paper: where each character of a print job's byte
// stream lands on the sheets it fills. The PDF printer draws these pages.
//
// Lines are 1/6 inch apart; characters are 1/10 inch apart in normal width
// and 8/132 inch (132 columns across 8 inches) in compressed width, which
// the stream selects with the printer codes of PRT.CTL (/132) and leaves
// with the normal-width codes (/80). The codes are taken, never drawn, as
// are other control bytes. Carriage return goes back to the left edge, line
// feed down one line, backspace one character back (the next character
// overprints), form feed to the top of a new sheet. A sheet holds the page
// length's lines; a line that would pass the paper's bottom edge goes to a
// new sheet, and characters past the right edge are cut.
//
// The grid of lines and characters starts at the paper's top-left corner
// plus an offset, so that labels on a sheet or a preprinted form are met.
// All measures are in points (1/72 inch).
#ifndef KX_PLATFORM_PRINTED_PAGE_H_
#define KX_PLATFORM_PRINTED_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kLinePitch = kPointsPerInch / 6;
inline constexpr double kNormalPitch = kPointsPerInch / 10;
inline constexpr double kCompressedPitch = 8 * kPointsPerInch / 132;

inline constexpr double MillimetresToPoints(double mm) { return mm * kPointsPerInch / 25.4; }

struct PaperGeometry {
  double width = 612;   // Letter
  double height = 792;
  double top = 0;       // offset of the grid from the top edge
  double left = 0;      // and from the left edge
  int page_length = 66; // lines of a sheet (/PAGELEN)
};

// The printer codes that switch the width (/80 and /132 of PRT.CTL).
struct WidthCodes {
  std::string normal = "\x12";
  std::string compressed = "\x0F";
};

struct PrintedGlyph {
  double x = 0;             // left edge of the character cell, from the paper's left edge
  int line = 0;             // line on the sheet, from 0
  bool compressed = false;
  unsigned char byte = ' '; // code page 437
};

struct PrintedSheet {
  std::vector<PrintedGlyph> glyphs;
};

struct PrintedJob {
  // Sheets that came out of the printer. A sheet the job only moved onto
  // at its end, with nothing printed on it, does not count.
  std::vector<PrintedSheet> sheets;
  // The width the printer is left in, which the next job starts with.
  bool compressed_at_end = false;
};

// Lays a job's bytes out on sheets. Blanks are not glyphs.
PrintedJob LayOutJob(std::string_view bytes, const WidthCodes& codes, const PaperGeometry& paper,
                     bool compressed_at_start);

// Top edge of a line's band on the sheet, from the paper's top edge.
inline double LineTop(const PaperGeometry& paper, int line) { return paper.top + line * kLinePitch; }

}  // namespace kx

#endif  // KX_PLATFORM_PRINTED_PAGE_H_
