#include "import/spreadsheet_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kx {
namespace {

TEST(SpreadsheetNumber, ReadWithAPointAndWithAComma) {
  using N = std::optional<std::string>;
  const N none;
  struct Case {
    std::string text;  // UTF-8
    N point;
    N comma;
  };
  const Case cases[] = {
      // Grouping by the other separator, or by blanks.
      {"1,234.50", "1234.50", none},
      {"1.234,50", none, "1234.50"},
      {"1 234,50", none, "1234.50"},
      {"1\u202F234,50", none, "1234.50"},  // a narrow no-break space
      {"1\u00A0234\u00A0567,5", none, "1234567.5"},
      {"1'234.50", "1234.50", none},
      {"12,345,678", "12345678", none},
      // One or two digits after the only separator: its decimals.
      {"12,5", none, "12.5"},
      {"0,125", none, ".125"},
      {"12.5", "12.5", none},
      // Three digits after it: either way.
      {"1,234", "1234", "1.234"},
      {"1.234", "1.234", "1234"},
      {"-3", "-3", "-3"},
      // Signs of currency before or after, and a percent sign.
      {"$12", "12", "12"},
      {"-$1,234.50", "-1234.50", none},
      {"$-3.5", "-3.5", none},
      {"1 234,50 \u20AC", none, "1234.50"},
      {"\u20AC1.234,50", none, "1234.50"},
      {"EUR 12,50", none, "12.50"},
      {"12.50 usd", "12.50", none},
      {"\u00A3 7", "7", "7"},
      {"5%", "5", "5"},
      {"-12,5 %", none, "-12.5"},
      {"\u2212" "4", "-4", "-4"},
      // No numbers.
      {"N/A", none, none},
      {"12abc", none, none},
      {"nan", none, none},
      {"inf", none, none},
      {"", none, none},
      {"$", none, none},
      {"1E5", none, none},
      {"1,23,456", none, none},      // groups of three only
      {"1.234.5", none, none},
      {"01,234", none, "1.234"},     // a group never begins with 0...
      {"1,234 567", none, none},     // ... nor mixes its separators
      {"12,", none, none},
      {"$12$", none, none},          // one sign of currency
      {"XYZ 12", none, none},        // not a currency
  };
  for (const Case& c : cases) {
    const NumberReadings r = ReadSpreadsheetNumber(c.text, TextCharset::kUtf8);
    EXPECT_EQ(r.point, c.point) << c.text;
    EXPECT_EQ(r.comma, c.comma) << c.text;
  }
  // Code page 437 bytes: the pound sign and the no-break space.
  EXPECT_EQ(ReadSpreadsheetNumber("\x9C" "1\xFF" "234.5", TextCharset::kCp437).point, "1234.5");
  EXPECT_TRUE(ReadSpreadsheetNumber("1,234.50", TextCharset::kCp437).shows_point());
  EXPECT_TRUE(ReadSpreadsheetNumber("12,5", TextCharset::kCp437).shows_comma());
  EXPECT_FALSE(ReadSpreadsheetNumber("1,234", TextCharset::kCp437).shows_comma());
}

TEST(SpreadsheetNumber, TypedForm) {
  for (const char* text : {"", "12.50", " -3", "+4", "1E5", "2d3", "'", "\""}) {
    EXPECT_TRUE(IsTypedNumberText(text)) << text;
  }
  for (const char* text : {"1,5", "$12", "5%", "N/A", "abc", "12\t"}) EXPECT_FALSE(IsTypedNumberText(text)) << text;
}

}  // namespace
}  // namespace kx
