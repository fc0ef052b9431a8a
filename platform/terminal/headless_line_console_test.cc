/*
 * Checks the scripted line input, the unechoed keys and the keys timed by check number, comparing
 * what was read with the transcript and the counters.
 */
#include "platform/terminal/headless_line_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

TEST(HeadlessLineConsole, LinesAreEchoedAfterTheirPromptsAndEndWithTheInput) {
  HeadlessLineConsole c;
  // The first line ends in a carriage return and line feed, the second in a line feed alone; both
  // must come back without their ends.
  c.Type("B\r\nCLIENTS\nrest");
  std::string line;
  c.Write("Which drive:");
  ASSERT_TRUE(c.ReadLine(&line));
  EXPECT_EQ(line, "B");
  c.Write("Name:");
  ASSERT_TRUE(c.ReadLine(&line));
  EXPECT_EQ(line, "CLIENTS");
  ASSERT_TRUE(c.ReadLine(&line));  // a last line without its end still counts
  EXPECT_EQ(line, "rest");
  EXPECT_FALSE(c.ReadLine(&line));
  EXPECT_EQ(c.Lines(), (std::vector<std::string>{"Which drive:B", "Name:CLIENTS", "rest"}));
}

TEST(HeadlessLineConsole, KeysWithoutEchoAndBeeps) {
  HeadlessLineConsole c;
  c.Type("ab\n");
  EXPECT_EQ(c.ReadKeyNoEcho(), 'a');
  EXPECT_EQ(c.ReadKeyNoEcho(), 'b');
  EXPECT_EQ(c.ReadKeyNoEcho(), 13);
  EXPECT_EQ(c.ReadKeyNoEcho(), -1);
  c.Beep();
  c.Write("x\ay");
  EXPECT_EQ(c.beeps(), 2);
  // The unechoed a and b are absent, while the first bell shows that Beep goes through Write.
  EXPECT_EQ(c.transcript(), "\ax\ay");
}

TEST(HeadlessLineConsole, AKeyWaitsFromTheCheckItWasPressedAt) {
  HeadlessLineConsole c;
  c.PressKeyAtCheck(3, 27);
  EXPECT_FALSE(c.KeyWaiting());
  EXPECT_FALSE(c.KeyWaiting());
  EXPECT_TRUE(c.KeyWaiting());
  EXPECT_TRUE(c.KeyWaiting());  // still there until read
  EXPECT_EQ(c.ReadWaitingKey(), 27);
  EXPECT_FALSE(c.KeyWaiting());
  // Only the five KeyWaiting calls count; reading the key adds none.
  EXPECT_EQ(c.checks(), 5);
}

}  // namespace
}  // namespace kx
