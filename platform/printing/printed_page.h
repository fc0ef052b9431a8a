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
// plus an offset, so that labels on a sheet or a preprinted form are met,
// and may be scaled down evenly, so that a whole page fits inside the
// printable area of a smaller paper.
//
// A job may also be placed by measure instead (a label sheet): lines of text
// at any spot in any pitch, and outlines.
//
// All measures are in points (1/72 inch).
#ifndef KX_PLATFORM_PRINTING_PRINTED_PAGE_H_
#define KX_PLATFORM_PRINTING_PRINTED_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The line printer as it starts, before PRT.CTL says otherwise: the codes
// that switch to normal width (/80) and to compressed width (/132), and the
// lines of a sheet (/PAGELEN).
inline constexpr std::string_view kNormalWidthCode = "\x12";
inline constexpr std::string_view kCompressedWidthCode = "\x0F";
inline constexpr int kDefaultPageLength = 66;

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kLinePitch = kPointsPerInch / 6;
inline constexpr double kNormalPitch = kPointsPerInch / 10;
inline constexpr double kCompressedPitch = 8 * kPointsPerInch / 132;

// The width of a page of the line printer: 80 columns of 1/10 inch, or 132
// of compressed width.
inline constexpr double kPageWidth = 8 * kPointsPerInch;

inline constexpr double MillimetresToPoints(double mm) { return mm * kPointsPerInch / 25.4; }
inline constexpr double PointsToMillimetres(double pt) { return pt * 25.4 / kPointsPerInch; }

enum class Paper { kLetter, kA4 };

struct PaperSize {
  double width, height;
};
PaperSize SizeOf(Paper paper);

struct PaperGeometry {
  double width = 612;   // Letter
  double height = 792;
  double top = 0;       // offset of the grid from the top edge
  double left = 0;      // and from the left edge
  int page_length = kDefaultPageLength;  // lines of a sheet (/PAGELEN)
  double scale = 1;     // of every pitch: 1, or less to fit the paper
};

// The printer codes that switch the width (/80 and /132 of PRT.CTL).
struct WidthCodes {
  std::string normal{kNormalWidthCode};
  std::string compressed{kCompressedWidthCode};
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
inline double LineTop(const PaperGeometry& paper, int line) { return paper.top + line * kLinePitch * paper.scale; }

// A line of text placed by measure: its characters (code page 437) in cells
// of `char_pitch` from `left`, in a band of `line_pitch` from `top`. A
// backspace steps back one cell (the next character overprints); blanks
// and other control bytes leave no mark.
struct PlacedLine {
  double left = 0, top = 0;
  double char_pitch = kNormalPitch, line_pitch = kLinePitch;
  std::string text;
};

// An outline: a thin solid line, or a dashed one.
struct PlacedBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool dashed = false;
};

struct PlacedPage {
  std::vector<PlacedLine> lines;
  std::vector<PlacedBox> boxes;
};

struct PlacedJob {
  Paper paper = Paper::kLetter;
  std::vector<PlacedPage> pages;
};

// The cells a placed line's characters land in, from 0, as the line printer
// moves: a blank takes a cell and leaves no mark, a backspace steps back,
// other control bytes take no cell.
struct PlacedCell {
  int column;
  unsigned char byte;
};
std::vector<PlacedCell> CellsOf(std::string_view text);

}  // namespace kx

#endif  // KX_PLATFORM_PRINTING_PRINTED_PAGE_H_
