#include "platform/terminal/terminal_line_console.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/child_process.h"

namespace kx {
namespace {

// In a child: standard input becomes a pipe that holds `input` and ends.
void InputFromPipe(std::string_view input) {
  int fds[2];
  if (::pipe(fds) != 0) _exit(2);
  if (::write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) _exit(2);
  ::close(fds[1]);
  ::dup2(fds[0], STDIN_FILENO);
}

// The real console reads typed lines from a pipe as from a keyboard, and
// never takes piped input for a waiting key.
TEST(TerminalLineConsole, ReadsLinesFromAPipe) {
  ChildResult r = RunInChild([] {
    InputFromPipe("B\r\nCLIENTS\nxy");
    TerminalLineConsole c;
    std::string line;
    std::string out;
    if (c.KeyWaiting()) out += "waiting!";
    while (c.ReadLine(&line)) out += "[" + line + "]";
    out += c.ReadKeyNoEcho() == -1 ? "end" : "more";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    _exit(0);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "[B][CLIENTS][xy]end");
}

// A typed character the code page lacks is refused with the bell, as the
// full-screen programs refuse it; the rest of the line is kept, and a broken
// sequence does not swallow the line end after it.
TEST(TerminalLineConsole, RefusesCharactersTheCodePageLacksWithTheBell) {
  ChildResult r = RunInChild([] {
    InputFromPipe("Jos\u00e9 \u0141\u20ac!\nA\xE9\nx\U0001F600y");
    TerminalLineConsole c;
    std::string line;
    std::string out;
    while (c.ReadLine(&line)) out += "[" + line + "]";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    _exit(0);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "\a\a\a\a[Jos\x82 !][A][xy]");
}

// Only the shortest form of a character is UTF-8: an overlong "/" (C0 AF,
// E0 80 AF) would slip a character past a check made on the bytes. Each of
// its bytes is refused with the bell.
TEST(TerminalLineConsole, RefusesOverlongForms) {
  ChildResult r = RunInChild([] {
    InputFromPipe("1\xC0\xAF" "2\n3\xE0\x80\xAF" "4\n");
    TerminalLineConsole c;
    std::string line;
    std::string out;
    while (c.ReadLine(&line)) out += "[" + line + "]";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    _exit(0);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "\a\a\a\a\a[12][34]");
}

TEST(TerminalLineConsole, WritesCodePage437AsUnicode) {
  ChildResult r = RunInChild([] {
    TerminalLineConsole c;
    c.WriteLine("\xC9\xCD\xBB \xB0 A");
    _exit(0);
  });
  EXPECT_EQ(r.output, "\u2554\u2550\u2557 \u2591 A\n");
}

}  // namespace
}  // namespace kx
