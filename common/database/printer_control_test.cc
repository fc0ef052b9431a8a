#include "common/database/printer_control.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/headless_machine.h"

namespace kx {
namespace {

// What a file sets, in the order of PrinterControl; the sequences are given
// as their bytes.
struct Expected {
  int width = 80;
  std::string normal;
  std::string compressed;
  int lines = 58;
  int page_length = 66;
  int fg = 7;
  int bg = 0;
};

void ExpectSettings(const PrinterControl& p, const Expected& e, const std::string& what) {
  EXPECT_EQ(p.screen_width, e.width) << what;
  EXPECT_EQ(p.setup.width_codes.normal, e.normal) << what;
  EXPECT_EQ(p.setup.width_codes.compressed, e.compressed) << what;
  EXPECT_EQ(p.lines_per_page, e.lines) << what;
  EXPECT_EQ(p.setup.page_length, e.page_length) << what;
  EXPECT_EQ(p.foreground, e.fg) << what;
  EXPECT_EQ(p.background, e.bg) << what;
}

TEST(PrinterControl, FileContents) {
  struct Case {
    std::string file;
    Expected expected;
  };
  const Case cases[] = {
      // An existing file starts both printer sequences empty.
      {"/40", {.width = 40}},
      {"", {}},
      {"/FG, 14, /BG, 1, /132, 27, 15\r\n", {.compressed = "\x1B\x0F", .fg = 14, .bg = 1}},
      {"/fg,14\r\n/Bg,2\r\n/lines,60", {.lines = 60, .fg = 14, .bg = 2}},
      // A blank is no separator: "/FG 14" is one item, a value before any keyword.
      {"/FG 14\r\n", {}},
      {"/BG,1\r\n/FG 14\r\n", {.bg = 0}},
      {"/FG, 2, 4", {.fg = 4}},
      {"3,5,/BG,1", {.bg = 1}},
      {"/FG\r\n14\r\n/BG\n3\n", {.fg = 14, .bg = 3}},
      // /40 leaves the values that follow with the keyword before it.
      {"/80,27,/40,64,/132,15", {.width = 40, .normal = "\x1B\x40", .compressed = "\x0F"}},
      {"/80, 27, 64, 18", {.normal = "\x1B\x40\x12"}},
      {"/LINES,\"60,5\",/PAGELEN,72.5,/FG,abc", {.lines = 60, .page_length = 73, .fg = 0}},
      {"/LINES, 32767, /FG, -32768", {.lines = 32767, .fg = -32768}},
      // A value beyond 16 bits ends the reading; what came before stays.
      {"/FG,3,/LINES,40000,/BG,2", {.fg = 3}},
      {"/80,27,/PAGELEN,32767.5,/80,15", {.normal = "\x1B"}},
      {"/BG,5,/FG,-32769,/BG,6", {.bg = 5}},
      // A Ctrl-Z ends a text file.
      {"/FG,3\x1A,/FG,9", {.fg = 3}},
  };
  for (const Case& c : cases) ExpectSettings(ParsePrinterControl(c.file), c.expected, c.file);
}

TEST(PrinterControl, ReportProgramStopsAtAByteOutOfRange) {
  const std::string file = "/132,15,256,/FG,4";
  ExpectSettings(ParsePrinterControl(file, /*bytes_checked=*/true), {.compressed = "\x0F"}, file);
  ExpectSettings(ParsePrinterControl("/80,-1,/FG,4", true), {}, "negative byte");
}

TEST(PrinterControl, FileInTheDataRoot) {
  HeadlessMachine m;
  // No file: the defaults, with their one-byte printer sequences.
  ExpectSettings(ReadPrinterControl(m.drives), {.normal = "\x12", .compressed = "\x0F"}, "no file");

  // A folder of that name is no file either.
  std::filesystem::create_directory(m.root() / "PRT.CTL");
  ExpectSettings(ReadPrinterControl(m.drives), {.normal = "\x12", .compressed = "\x0F"}, "folder");
  std::filesystem::remove(m.root() / "PRT.CTL");

  m.WriteFile("A:PRT.CTL", "/40");  // the database's drive is not where it is read
  ExpectSettings(ReadPrinterControl(m.drives), {.normal = "\x12", .compressed = "\x0F"}, "on drive A");

  std::ofstream(m.root() / "PRT.CTL", std::ios::binary) << "/40,/FG,14,/BG,1\r\n";
  ExpectSettings(ReadPrinterControl(m.drives), {.width = 40, .fg = 14, .bg = 1}, "in the root");
}

}  // namespace
}  // namespace kx
