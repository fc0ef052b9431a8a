/*
 * Checks how header bytes are written, parsed and refused, first on plain strings and then through
 * files on a test machine. Most cases build bytes with FormatHeader, or by hand where it would not
 * write such a line, and pass them to ParseHeader under an inactive key or a derived one. The same
 * bad length gives kBadLength without a key and kWrongCode under one. The file cases go through
 * WriteHeader, ReadHeader and AccessCodeFits, which add the handling of file errors and of
 * protected names.
 */
#include "common/database/header_file.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"
#include "testing/key_classes.h"

namespace kx {
namespace {

TEST(HeaderFile, WritesTwoLinesPerField) {
  EXPECT_EQ(FormatHeader({{"NAME", 20}, {"ZIP", 5}}, ScrambleKey{}), "NAME\r\n 20\r\nZIP\r\n 5\r\n");
}

// Only CR and LF separate lines, so commas and quotes in a name need no escaping and come back
// unchanged.
TEST(HeaderFile, LineWithCommaAndQuotesReadsBackWhole) {
  std::vector<FieldDef> fields = {{"NAME, FIRST", 12}, {"\"Q\" #", 3}};
  HeaderReadResult r = ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{});
  ASSERT_EQ(r.status, HeaderStatus::kOk);
  EXPECT_EQ(r.fields, fields);
}

// A name without its length line is read with an empty one, which is worth 0, so CITY makes the
// whole header bad although NAME was good. " 4.6" rounds to 5 before the range check. The huge
// length is compared as a double, before the cast to int. The NUL tail fills the 10 bytes of text
// up to a block of 128, and the parser strips it before splitting lines.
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
  for (const Case& c : cases) EXPECT_EQ(ParseHeader(c.bytes, ScrambleKey{}).status, c.status) << c.what;
}

// The parser checks the count before it adds a field: with 41 already stored, the 42nd is refused
// and the list is cleared.
TEST(HeaderFile, MoreThan41FieldsIsRefused) {
  std::vector<FieldDef> fields(42, FieldDef{"F", 1});
  EXPECT_EQ(ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{}).status, HeaderStatus::kTooManyFields);
  fields.pop_back();
  EXPECT_EQ(ParseHeader(FormatHeader(fields, ScrambleKey{}), ScrambleKey{}).fields.size(), 41u);
}

// These file errors leave the result at its default status, kMissing; just two error numbers are
// told apart as kUnreadable.
TEST(HeaderFile, MissingFileOrDrive) {
  HeadlessMachine m("A");
  EXPECT_EQ(ReadHeader(m.drives, "A:NONE", ScrambleKey{}).status, HeaderStatus::kMissing);
  EXPECT_EQ(ReadHeader(m.drives, "C:NONE", ScrambleKey{}).status, HeaderStatus::kMissing);
  EXPECT_EQ(ReadHeader(m.drives, "A:../../ETC", ScrambleKey{}).status, HeaderStatus::kMissing);
}

// The second header is shorter than the first, so lines left over from the old file would show up
// at the end.
TEST(HeaderFile, WriteReplacesTheOldFile) {
  HeadlessMachine m("A");
  WriteHeader(m.drives, "A:DB", {{"LONG NAME", 10}, {"X", 1}}, ScrambleKey{});
  WriteHeader(m.drives, "A:DB", {{"N", 2}}, ScrambleKey{});
  EXPECT_EQ(m.ReadFile("A:DB.HDR"), "N\r\n 2\r\n");
}

// A header of two fields scrambled with this code. With the key class of "Y"
// (and eight neighbouring classes) its length lines unscramble to text that
// starts with digits of a length from 1 to 65.
std::string ProtectedHeader(const std::string& code) {
  return FormatHeader({{"NAME", 20}, {"CITY", 15}}, DeriveKey(code));
}

TEST(HeaderFile, ProtectedHeaderReadsOnlyUnderItsOwnKeyClass) {
  const std::string code = "Zq7xWv3Kp";
  const std::string bytes = ProtectedHeader(code);
  int opened = 0;
  // Goes through every key class, since a neighbouring class may turn the length digits into other
  // digits that still lie in range; there the leading blank is what gives the wrong key away.
  for (int key_class = 0; key_class < kKeyClasses; ++key_class) {
    HeaderReadResult r = ParseHeader(bytes, DeriveKey(CodeOfClass(key_class)));
    if (key_class == KeyClass(code)) {
      ++opened;
      ASSERT_EQ(r.status, HeaderStatus::kOk);
      EXPECT_EQ(r.fields, (std::vector<FieldDef>{{"NAME", 20}, {"CITY", 15}}));
    } else {
      EXPECT_EQ(r.status, HeaderStatus::kWrongCode) << "key class " << key_class;
      EXPECT_TRUE(r.fields.empty());
    }
  }
  // Guards the loop itself: had no class matched KeyClass(code), the successful branch would never
  // have been tested.
  EXPECT_EQ(opened, 1);
  // A one-letter code of one of the classes whose digits happened to pass.
  EXPECT_EQ(ParseHeader(bytes, DeriveKey("Y")).status, HeaderStatus::kWrongCode);
}

TEST(HeaderFile, ProtectedLengthLineMustBeABlankAndOneOrTwoDigits) {
  const ScrambleKey key = DeriveKey("KX");
  // Scrambles a length line of any shape, which FormatHeader cannot do because NumberText writes
  // no form such as "5" or " 005". Each line starts afresh at kHeaderPosition, just as the parser
  // unscrambles it.
  auto header = [&](std::string length_line) {
    std::string name = "NAME";
    Scramble(name, kHeaderPosition, key);
    Scramble(length_line, kHeaderPosition, key);
    return name + "\r\n" + length_line + "\r\n";
  };
  // " 0" and " 66" have the written form and fail on the range; the other refused lines fail on
  // the form, even " 4.6" and " 005", whose values would be in range.
  struct Case {
    const char* length_line;
    HeaderStatus status;
  } cases[] = {
      {" 5", HeaderStatus::kOk},        {" 65", HeaderStatus::kOk},       {" 05", HeaderStatus::kOk},
      {"5", HeaderStatus::kWrongCode},  {"  5", HeaderStatus::kWrongCode}, {" 005", HeaderStatus::kWrongCode},
      {" 4.6", HeaderStatus::kWrongCode}, {" 5x", HeaderStatus::kWrongCode}, {" 15 ", HeaderStatus::kWrongCode},
      {" 0", HeaderStatus::kWrongCode}, {" 66", HeaderStatus::kWrongCode}, {" +5", HeaderStatus::kWrongCode},
      {"", HeaderStatus::kWrongCode},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseHeader(header(c.length_line), key).status, c.status) << "\"" << c.length_line << "\"";
  }
  // An unprotected header keeps the looser reading of a length.
  EXPECT_EQ(ParseHeader("NAME\r\n  5\r\n", ScrambleKey{}).status, HeaderStatus::kOk);
}

TEST(HeaderFile, ProtectedDatabaseWithoutACodeIsRefused) {
  HeadlessMachine m("A");
  // Read without a key, the scrambled length line " 5" of this code starts
  // with a digit and would pass for a length.
  const std::string bytes = FormatHeader({{"NAME", 5}}, DeriveKey("KX"));
  m.WriteFile("A:SAFE!.HDR", bytes);
  // Shows that parsing alone accepts these bytes without a key, so the refusal that follows comes
  // from the check of the name's "!" in ReadHeader.
  ASSERT_EQ(ParseHeader(bytes, ScrambleKey{}).status, HeaderStatus::kOk);
  EXPECT_EQ(ReadHeader(m.drives, "A:SAFE!", ScrambleKey{}).status, HeaderStatus::kWrongCode);
  EXPECT_FALSE(AccessCodeFits(m.drives, "A:SAFE!", ScrambleKey{}));
  EXPECT_TRUE(AccessCodeFits(m.drives, "A:SAFE!", DeriveKey("KX")));
  // The file is read before the protected name is checked, so an absent database is missing and
  // not a wrong code.
  EXPECT_EQ(ReadHeader(m.drives, "A:NONE!", ScrambleKey{}).status, HeaderStatus::kMissing);
}

}  // namespace
}  // namespace kx
