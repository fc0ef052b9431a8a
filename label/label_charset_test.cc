// List files written under a UTF-8 locale print as those written in code
// page 437: label widths count characters, and the printer gets code page
// 437 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/kx_label.h"
#include "label/list_file.h"
#include "platform/text/text_charset.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Three-line labels, one empty line after the last.
const std::string kLabels = Lines({"Jos\x82 N\xA3\xA4" "ez ", "Rue \x90tienne ", "", "Zo\x89 M\x81ller ",
                                   "Stra\xE1" "e 5 ", "", "\x8F" "ke Str\x94m ", "G\x94teborg ", "", ""});

TEST(LabelCharset, Utf8ListFilePrintsAlignedAsCodePage437) {
  // Each label 15 characters wide; the last of a row loses its trailing
  // blanks but one.
  const std::string printed_cp437 = Lines({"Jos\x82 N\xA3\xA4" "ez     Zo\x89 M\x81ller",
                                           "Rue \x90tienne    Stra\xE1" "e 5",
                                           std::string(16, ' '),
                                           "\x8F" "ke Str\x94m" + std::string(7, ' '),
                                           "G\x94teborg" + std::string(8, ' '),
                                           std::string(16, ' ')});
  for (TextCharset charset : {TextCharset::kCp437, TextCharset::kUtf8}) {
    SCOPED_TRACE(charset == TextCharset::kUtf8 ? "UTF-8" : "code page 437");
    HeadlessMachine m;
    m.WriteFile("B:NAMES.LST", EncodeText(kLabels, charset));
    // Two across, 15 characters wide, from label 1, one copy.
    ASSERT_EQ(m.RunLines(KxLabel, "b\nnames.lst\n2\n1\n16\n1\n1\nL\n"), 0);
    EXPECT_EQ(m.printer.output(), printed_cp437);
  }
}

TEST(LabelCharset, LongLinesAreCutAtCharactersNotBytes) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "\u00e9";
  ListFile file(line + "\r\n");
  std::string read;
  ASSERT_TRUE(file.NextLine(&read));
  EXPECT_EQ(read, std::string(255, '\x82'));
}

}  // namespace
}  // namespace kx
