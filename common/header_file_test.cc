/*
 * Checks the header format from both sides: the exact bytes written, and the status or fields that
 * reading gives back. Parsing is tested on bytes in memory, while missing files and replacement go
 * through the drives of a headless machine. All the tests use an inactive key, so the expected
 * bytes are plain text.
 */
#include "common/header_file.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

TEST(HeaderFile, WritesTwoLinesPerField) {
  EXPECT_EQ(FormatHeader({{"NAME", 20}, {"ZIP", 5}}, ScrambleKey{}), "NAME\r\n 20\r\nZIP\r\n 5\r\n");
}

TEST(HeaderFile, LineWithCommaAndQuotesReadsBackWhole) {
  // A comma or quotation mark would split or shorten an item in an item-by-item reader; here each
  // line has to come back as one name.
  std::vector<FieldDef> fields = {{"NAME, FIRST", 12}, {"\"Q\" #", 3}};
  HeaderReadResult r = ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{});
  ASSERT_EQ(r.status, HeaderStatus::kOk);
  EXPECT_EQ(r.fields, fields);
}

TEST(HeaderFile, BadHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
    HeaderStatus status;
  } cases[] = {
      {"length 0", "NAME\r\n 0\r\n", HeaderStatus::kBadLength},
      {"length 66", "NAME\r\n 66\r\n", HeaderStatus::kBadLength},
      {"not a number", "NAME\r\nabc\r\n", HeaderStatus::kBadLength},
      {"missing length line", "NAME\r\n 5\r\nCITY\r\n", HeaderStatus::kBadLength},
      {"empty file", "", HeaderStatus::kNoFields},
      {"only NULs", std::string(128, '\0'), HeaderStatus::kNoFields},
      {"huge length", "NAME\r\n 99999999999\r\n", HeaderStatus::kBadLength},
      {"length 65", "NAME\r\n 65\r\n", HeaderStatus::kOk},
      {"rounded length", "NAME\r\n 4.6\r\n", HeaderStatus::kOk},
      {"NUL tail", std::string("NAME\r\n 5\r\n") + std::string(118, '\0'), HeaderStatus::kOk},
  };
  // Only the status is compared, so the 4.6 row shows that such a length is accepted, not which
  // length results.
  for (const Case& c : cases) EXPECT_EQ(ParseHeader(c.bytes, ScrambleKey{}).status, c.status) << c.what;
}

TEST(HeaderFile, MoreThan41FieldsIsRefused) {
  // Tests both sides of the limit: 42 fields are refused, and the same list less one is read in
  // full.
  std::vector<FieldDef> fields(42, FieldDef{"F", 1});
  EXPECT_EQ(ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{}).status, HeaderStatus::kTooManyFields);
  fields.pop_back();
  EXPECT_EQ(ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{}).fields.size(), 41u);
}

TEST(HeaderFile, MissingFileOrDrive) {
  HeadlessMachine m("A");
  EXPECT_EQ(ReadHeader(m.drives, "A:NONE", ScrambleKey{}).status, HeaderStatus::kMissing);
  EXPECT_EQ(ReadHeader(m.drives, "C:NONE", ScrambleKey{}).status, HeaderStatus::kMissing);
  EXPECT_EQ(ReadHeader(m.drives, "A:../../ETC", ScrambleKey{}).status, HeaderStatus::kMissing);
}

TEST(HeaderFile, WriteReplacesTheOldFile) {
  HeadlessMachine m("A");
  WriteHeader(m.drives, "A:DB", {{"LONG NAME", 10}, {"X", 1}}, ScrambleKey{});
  // The second header is shorter than the first, so bytes left over from the old file would show
  // in the comparison.
  WriteHeader(m.drives, "A:DB", {{"N", 2}}, ScrambleKey{});
  EXPECT_EQ(m.ReadFile("A:DB.HDR"), "N\r\n 2\r\n");
}

}  // namespace
}  // namespace kx
