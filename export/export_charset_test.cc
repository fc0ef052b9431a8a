// The export files follow the character set chosen for the run: UTF-8
// under a UTF-8 locale, code page 437 bytes otherwise; the database stays
// code page 437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_test_fixture.h"
#include "export/kx_expor.h"

namespace kx {
namespace {

// The longest name below has ten characters, so a width of 11 leaves a blank before the city.
const std::vector<FieldDef> kNameFields = {{"NAME", 11}, {"CITY", 6}};

// Drives the export by key presses and returns the bytes of the file made on drive B. The key is
// the format's letter, from which the file's extension follows.
std::string Export(TextCharset charset, const char* key) {
  HeadlessMachine m;
  m.platform.text_charset = charset;
  // The first name's literal is split because a hex escape takes in every hex digit after it, and
  // the e of "ez" is one.
  WriteSampleDatabase(
      m, "A:NAMES", kNameFields,
      {{"Jos\x82 N\xA3\xA4" "ez", "Paris"}, {"Zo\x89 M\x81ller", "Bern"}, {"\x8F" "ke Str\x94m", "Oslo"}});
  const bool pause = std::string(key) != "T";
  m.Run(RunKxExpor, std::string("A{ENTER}NAMES{ENTER}") + key + "{ENTER}B{ENTER}" + (pause ? "{ENTER}" : ""));
  const std::string extension = key[0] == 'M' ? "WS" : key[0] == 'V' ? "VC" : key[0] == 'D' ? "DIF" : "TXT";
  return m.ReadFile("B:NAMES." + extension);
}

TEST(ExportCharset, Utf8FilesKeepTheirColumnsInCharacters) {
  EXPECT_EQ(Export(TextCharset::kUtf8, "M"),
            Lines({"\"Jos\u00e9 N\u00fa\u00f1ez\",\"Paris\"", "\"Zo\u00eb M\u00fcller\",\"Bern\"",
                   "\"\u00c5ke Str\u00f6m\",\"Oslo\""}));
  // Every line is 17 characters, however many bytes its letters take.
  EXPECT_EQ(Export(TextCharset::kUtf8, "T"),
            Lines({"Jos\u00e9 N\u00fa\u00f1ez Paris ", "Zo\u00eb M\u00fcller Bern  ", "\u00c5ke Str\u00f6m  Oslo  "}));
  // The line ends around the name show that it fills a whole line, quotes included.
  const std::string dif = Export(TextCharset::kUtf8, "D");
  EXPECT_NE(dif.find("\r\n\"Jos\u00e9 N\u00fa\u00f1ez\"\r\n"), std::string::npos) << dif;
  // The third record stands in row 5, below two heading rows; a text cell has an opening quote
  // only.
  const std::string cells = Export(TextCharset::kUtf8, "V");
  EXPECT_NE(cells.find("\r\n>A5:\"\u00c5ke Str\u00f6m\r\n"), std::string::npos) << cells;
}

TEST(ExportCharset, CodePage437FilesAreTheDatabaseBytes) {
  // These are the same bytes the database was given, so any conversion would show.
  EXPECT_EQ(Export(TextCharset::kCp437, "M"),
            Lines({"\"Jos\x82 N\xA3\xA4" "ez\",\"Paris\"", "\"Zo\x89 M\x81ller\",\"Bern\"",
                   "\"\x8F" "ke Str\x94m\",\"Oslo\""}));
  EXPECT_EQ(Export(TextCharset::kCp437, "T"),
            Lines({"Jos\x82 N\xA3\xA4" "ez Paris ", "Zo\x89 M\x81ller Bern  ", "\x8F" "ke Str\x94m  Oslo  "}));
}

}  // namespace
}  // namespace kx
