/*
 * Checks the script parser on its own, then the keyboard queue and the screen rules through a
 * console with scripted keys, reading rows back as text.
 */
#include "platform/terminal/headless_console.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(KeyScript, Notation) {
  struct Case {
    const char* script;
    std::deque<int> keys;
  } cases[] = {
      {"ab", {'a', 'b'}},
      {"{ENTER}{ESC}{BS}", {13, 27, 8}},
      {"{F1}{F10}", {0, 59, 0, 68}},
      {"{ALT1}{ALT9}{ALT0}", {0, 120, 0, 128, 0, 129}},
      {"{LEFT}{RIGHT}", {0, 75, 0, 77}},
      {"{F12}{#200}", {255, 200}},
      {"{", {'{'}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKeyScript(c.script), c.keys) << c.script;
  EXPECT_THROW(ParseKeyScript("{NOPE}"), std::invalid_argument);
}

TEST(HeadlessConsole, WaitMarkHidesLaterKeysFromKeyWaiting) {
  HeadlessConsole console;
  console.Type("a{WAIT}b");
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), 'a');
  // The mark is now at the front, so b stays hidden; the next ReadKey drops the mark and returns
  // b.
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), 'b');
  EXPECT_THROW(console.ReadKey(), KeysExhausted);
}

TEST(HeadlessConsole, WriteBeepsBacksUpAndScrolls) {
  HeadlessConsole console;
  console.Locate(25, 1);
  // The backspace only moves the cursor, so X replaces b, and the beep takes up no cell.
  console.Write("ab\bX\a");
  EXPECT_EQ(console.RowText(25), "aX");
  EXPECT_EQ(console.beeps(), 1);
  // The line feed on row 25 scrolls, which moves aX up to row 24.
  console.Write("\r\nnext");
  EXPECT_EQ(console.RowText(24), "aX");
  EXPECT_EQ(console.RowText(25), "next");
}

TEST(HeadlessConsole, FortyColumnsWrapAtFortyAndLocateWraps) {
  HeadlessConsole console;
  console.SetMode(40);
  console.Locate(1, 39);
  // Columns 39 and 40 take a and b; c finds the cursor at 41 and wraps before it is stored.
  console.Write("abc");
  EXPECT_EQ(console.Row(1).substr(38), "ab");
  EXPECT_EQ(console.RowText(2), "c");
  console.Locate(1, 85);  // past column 80: the next row, 79 to the left
  EXPECT_EQ(console.cursor_row(), 2);
  EXPECT_EQ(console.cursor_col(), 6);
}

}  // namespace
}  // namespace kx
