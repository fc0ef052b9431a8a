/*
 * Checks the smart-key file first as bytes in memory, through FormatSmartKeys and ParseSmartKeys,
 * and then as real files on the drives of a headless machine. Most parsing checks start from keys
 * that already hold recognizable texts, so a key that was wrongly kept or wrongly replaced shows
 * up in the comparison. The last test looks at file permissions instead of contents.
 */
#include "common/database/smart_key_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "common/database/header_file.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

using namespace std::string_literals;

// Gives ten different texts, old0 to old9, so that a key that was skipped or shifted can be told
// by its content.
SmartKeys Marked() {
  SmartKeys keys;
  for (size_t k = 0; k < keys.size(); ++k) keys[k] = "old" + std::to_string(k);
  return keys;
}

TEST(SmartKeyFile, TenQuotedLines) {
  SmartKeys keys;
  keys[0] = "SOR/";
  keys[3] = "Y/";
  keys[9] = "A, B";
  // Empty keys still get a line of their own, because a key's number is its place in the file:
  // without the two empty lines after the first, "Y/" would read back as key 1 instead of key 3.
  EXPECT_EQ(FormatSmartKeys(keys),
            "\"SOR/\"\r\n\"\"\r\n\"\"\r\n\"Y/\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"A, B\"\r\n");
}

TEST(SmartKeyFile, TextsComeBackUnchanged) {
  // Each text is saved in key `slot` among nine other keys and read back
  // into keys that held something else.
  const std::string texts[] = {
      "",
      "NAME, CITY, ZIP",        // commas inside the quotes
      ",",                      // only a comma
      "  leading and trailing  ",
      "Y/N/",
      std::string(75, 'w'),
      "caf\xE9 \xB0\xDB\xFF",   // codes up to 255
      "tab\there",
  };
  for (const std::string& text : texts) {
    // The first, a middle and the last key, so that damage to the neighbours on either side would
    // be seen.
    for (size_t slot : {0u, 4u, 9u}) {
      SmartKeys keys = Marked();
      keys[slot] = text;
      SmartKeys read;
      // No expected key holds this text, so a key the parser failed to reach cannot pass as read.
      read.fill("stale");
      ParseSmartKeys(FormatSmartKeys(keys), read);
      EXPECT_EQ(read, keys) << "text [" << text << "] in key " << slot;
    }
  }
}

TEST(SmartKeyFile, CharactersTheFileCannotHoldAreDroppedWithoutHarmToTheOthers) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // The s suffix keeps the bytes after an embedded NUL. The Ctrl-Z literal is split because the
  // "a" of "after" is a hex digit and would otherwise join the \x1a escape.
  Case cases[] = {
      {"say \"hi\", then go", "say hi, then go"},
      {"\"", ""},
      {"two\r\nlines", "twolines"},
      {"nul\0in"s, "nulin"},
      {"eof\x1a" "after", "eofafter"},
  };
  for (const Case& c : cases) {
    SmartKeys keys = Marked();
    keys[2] = c.text;
    SmartKeys read = Marked();
    read.fill("stale");
    ParseSmartKeys(FormatSmartKeys(keys), read);
    SmartKeys expected = Marked();
    expected[2] = c.stored;
    EXPECT_EQ(read, expected) << c.stored;
  }
}

TEST(SmartKeyFile, ShortOrDamagedFilesLeaveUnreadKeysAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    SmartKeys expected;
  };
  // Also the result for the file cut inside its third item: a quoted item without a closing quote
  // ends with the text, so "C" is still delivered.
  SmartKeys three = Marked();
  three[0] = "A";
  three[1] = "B";
  three[2] = "C";
  SmartKeys first_only = Marked();
  first_only[0] = "A";
  // A quotation mark counts as a delimiter only at the start of an item, so x"y comes back whole.
  // The blanks around the comma belong to neither neighbour.
  SmartKeys unquoted = Marked();
  unquoted[0] = "plain";
  unquoted[1] = "two";
  unquoted[2] = "x\"y";
  SmartKeys long_item = Marked();
  // The reader consumes all 5000 characters before the item is cut to 255, so the next key gets
  // "next" and not the leftover z's.
  long_item[0] = std::string(kMaxSmartKeyLength, 'z');
  long_item[1] = "next";
  Case cases[] = {
      {"empty file", "", Marked()},
      {"three lines", "\"A\"\r\n\"B\"\r\n\"C\"\r\n", three},
      {"line ends of LF only", "\"A\"\n\"B\"\n\"C\"\n", three},
      {"cut inside a quoted item", "\"A\"\r\n\"B\"\r\n\"C", three},
      {"NUL tail and binary junk after it", "\"A\"\r\n\0\xff\"junk\""s, first_only},
      {"Ctrl-Z ends the text", "\"A\"\r\n\x1a\"B\"\r\n", first_only},
      {"unquoted items, one holding a quote", "plain  , two\r\nx\"y\r\n", unquoted},
      {"an item longer than a key takes", "\"" + std::string(5000, 'z') + "\"\r\n\"next\"\r\n", long_item},
  };
  for (const Case& c : cases) {
    SmartKeys keys = Marked();
    ParseSmartKeys(c.bytes, keys);
    EXPECT_EQ(keys, c.expected) << c.what;
  }

  // More than ten items: the first ten are the keys.
  SmartKeys keys;
  // Parsing asks for one item per key, so the eleventh item is never fetched and key 9 stays "9".
  ParseSmartKeys("\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"\r\n", keys);
  EXPECT_EQ(keys[0], "0");
  EXPECT_EQ(keys[9], "9");
}

TEST(SmartKeyFile, WriteAndReadTheFileOfADatabase) {
  HeadlessMachine m;
  SmartKeys keys;
  keys[1] = "A,B";
  keys[7] = "SOR/";
  WriteSmartKeys(m.drives, "A:CLIENTS", keys);
  // Never scrambled, not even for a protected database.
  WriteSmartKeys(m.drives, "A:SECRET!", keys);
  EXPECT_EQ(m.ReadFile("A:SECRET!.KEY"), FormatSmartKeys(keys));

  SmartKeys read = Marked();
  // Eight of the written keys are empty, so equality also shows that empty items replace the old
  // texts.
  ReadSmartKeys(m.drives, "A:CLIENTS", read);
  EXPECT_EQ(read, keys);

  // A missing file or a drive that is not ready changes nothing.
  SmartKeys untouched = Marked();
  ReadSmartKeys(m.drives, "A:NONE", untouched);
  ReadSmartKeys(m.drives, "C:CLIENTS", untouched);
  EXPECT_EQ(untouched, Marked());
}

// A database's smart keys and header, written anew, are never more open
// than its data file.
TEST(SmartKeyFile, APrivateDatabasesKeysAndHeaderStayPrivate) {
  HeadlessMachine m;
  // The data file has to exist with its mode set before the writes, since WriteSmartKeys takes its
  // permission limit from that file.
  m.WriteFile("A:PAY.DTA", "");
  ASSERT_EQ(::chmod((m.DrivePath('A') / "PAY.DTA").c_str(), 0600), 0);
  SmartKeys keys;
  keys[1] = "ADD/";
  WriteSmartKeys(m.drives, "A:PAY", keys);
  WriteHeader(m.drives, "A:PAY", {{"NAME", 10}}, ScrambleKey{});
  for (const char* name : {"PAY.KEY", "PAY.HDR"}) {
    struct stat st;
    ASSERT_EQ(::stat((m.DrivePath('A') / name).c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries, leaving the permissions: 0600
    // is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

}  // namespace
}  // namespace kx
