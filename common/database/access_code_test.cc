#include "common/database/access_code.h"

#include <gtest/gtest.h>

#include <string>

#include "common/shell/screen.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/headless_line_console.h"

namespace kx {
namespace {

using namespace std::string_literals;

struct Case {
  const char* what;
  const char* keys;
  std::string code;
  int beeps;
};

TEST(AccessCode, KeysMakeTheCode) {
  Case cases[] = {
      {"plain letters", "Open{ENTER}", "Open", 0},
      {"one character", "Q{ENTER}", "Q", 0},
      {"Enter first beeps and the entry goes on", "{ENTER}{ENTER}x{ENTER}", "x", 2},
      {"backspace is part of the code", "ab{BS}c{ENTER}", "ab\bc", 0},
      {"escape is part of the code", "{ESC}k{ENTER}", "\x1bk", 0},
      {"an extended key adds both its codes", "a{F1}{ENTER}", "a\0;"s, 0},
      {"a smart key adds its two codes, types nothing", "{ALT3}{ENTER}", "\0\x7a"s, 0},
      {"high codes", "{#233}{#255}{ENTER}", "\xE9\xFF", 0},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    console.Type(c.keys);
    std::string code;
    try {
      code = EnterAccessCode(console, "Access Code:", 65);
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << c.what << ": still asking";
      continue;
    }
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(console.beeps(), c.beeps) << c.what;
  }
}

TEST(AccessCode, ShowsOnlyDots) {
  HeadlessConsole console;
  console.Type("Zq9{BS}{ENTER}");
  EXPECT_EQ(EnterAccessCode(console, "Access Code:", 65), "Zq9\b");
  // The prompt over a row of 65 dots; each key wrote one dot over those,
  // moving on and never back.
  EXPECT_EQ(console.RowText(25), "Access Code:" + std::string(65 - 12, '.'));
  EXPECT_EQ(console.cursor_col(), 13 + 4);
  EXPECT_EQ(console.Dump().find('Z'), std::string::npos);
  EXPECT_EQ(console.Dump().find('q'), std::string::npos);
}

TEST(AccessCode, MoreThan255KeysAreRefused) {
  HeadlessConsole console;
  console.Type(std::string(300, 'x') + "{ENTER}");
  EXPECT_EQ(EnterAccessCode(console, "Access Code:", 65), std::string(255, 'x'));
  EXPECT_EQ(console.beeps(), 45);

  // An extended key that no longer fits whole is refused whole.
  HeadlessConsole second;
  second.Type(std::string(254, 'x') + "{LEFT}y{ENTER}");
  EXPECT_EQ(EnterAccessCode(second, "Access Code:", 65), std::string(254, 'x') + "y");
  EXPECT_EQ(second.beeps(), 1);
}

TEST(AccessCode, CodeIsAllocatedOnceAtFullSize) {
  // Growing a string copies its characters and frees the old buffer with the
  // partial code still in it; the entry's buffer must never need to grow.
  for (size_t length : {1u, 20u, 200u, 255u}) {
    HeadlessConsole console;
    console.Type(std::string(length, 'x') + "{ENTER}");
    std::string code = EnterAccessCode(console, "Access Code:", 65);
    EXPECT_GE(code.capacity(), kMaxAccessCodeLength) << length;
  }
}

TEST(AccessCode, LongCodesNeverScrollTheScreen) {
  for (int width : {80, 40}) {
    HeadlessConsole console;
    console.SetMode(width);
    WriteAt(console, 1, 1, "TITLE");
    console.Type(std::string(200, 'x') + "{ENTER}");
    EXPECT_EQ(EnterAccessCode(console, "Access Code:", 65), std::string(200, 'x'));
    EXPECT_EQ(console.RowText(1), "TITLE") << width;
    EXPECT_EQ(console.RowText(24), "") << width;
    // On 80 columns the 65 dots fit; on 40 they are cut at the line's end,
    // and the typed keys fill the rest of the line with dots.
    std::string expected = "Access Code:" + std::string(static_cast<size_t>(width - 12), '.');
    EXPECT_EQ(console.RowText(25), expected) << width;
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(LineAccessCode, DotsOnlyAndEnterFirstBeeps) {
  HeadlessLineConsole c;
  c.Type("\nsecret\n");
  std::string code = EnterAccessCode(c, "Access code:", 20);
  EXPECT_EQ(code, "secret");
  EXPECT_EQ(c.beeps(), 1);
  EXPECT_EQ(c.transcript().find("secret"), std::string::npos);
  EXPECT_EQ(c.transcript(), std::string(20, '.') + "\rAccess code:\a......\n");
}

// Echo stays off from the first key of the code to the last, not key by
// key, and comes back however the entry ends.
TEST(LineAccessCode, NoEchoForTheWholeEntry) {
  class Watching : public HeadlessLineConsole {
   public:
    int ReadKeyNoEcho() override {
      hidden_at_every_key = hidden_at_every_key && secret_entry();
      return HeadlessLineConsole::ReadKeyNoEcho();
    }
    bool hidden_at_every_key = true;
  };
  for (const char* typed : {"\nsecret\n", "ab"}) {
    Watching c;
    c.Type(typed);
    EnterAccessCode(c, "Access code:", 20);
    EXPECT_TRUE(c.hidden_at_every_key) << typed;
    EXPECT_FALSE(c.secret_entry()) << typed;
  }
}

TEST(LineAccessCode, EndOfInputGivesWhatWasTyped) {
  HeadlessLineConsole c;
  c.Type("ab");
  EXPECT_EQ(EnterAccessCode(c, "Access code:", 65), "ab");
  HeadlessLineConsole empty;
  EXPECT_EQ(EnterAccessCode(empty, "Access code:", 65), "");
}

}  // namespace
}  // namespace kx
