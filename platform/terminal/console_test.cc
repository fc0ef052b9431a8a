#include "platform/terminal/console.h"

#include <gtest/gtest.h>

#include "platform/terminal/headless_console.h"

namespace kx {
namespace {

// A console on a clock the test moves, counting how often the screen is
// shown.
class ClockedConsole : public HeadlessConsole {
 public:
  void Show() override { ++shows; }
  void Advance(int ms) { now_ += std::chrono::milliseconds(ms); }
  void Shown() { MarkShown(); }
  int shows = 0;

 protected:
  std::chrono::steady_clock::time_point Now() const override { return now_; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

TEST(ConsoleShowing, WorkThatWritesIsShownAtMostOnceAnInterval) {
  ClockedConsole con;
  // The first change starts the interval; changes within it are not shown.
  con.Write("Sorting");
  con.Advance(49);
  con.Write(" 9998 Records");
  EXPECT_EQ(con.shows, 0);
  // Each way of changing the screen shows it once the interval is over.
  con.Advance(1);
  con.Write("x");
  EXPECT_EQ(con.shows, 1);
  con.Advance(50);
  con.PutCell(11, 40, '7', 7);
  EXPECT_EQ(con.shows, 2);
  con.Advance(50);
  con.Fill(7);
  EXPECT_EQ(con.shows, 3);
  // A counter written for each of 9,998 records, one a millisecond: shown
  // every 50 ms, not 9,998 times.
  for (int slot = 1; slot <= 9998; ++slot) {
    con.Advance(1);
    con.Locate(11, 34);
    con.Write(std::to_string(slot));
  }
  EXPECT_GE(con.shows, 3 + 9998 / 50 - 1);
  EXPECT_LE(con.shows, 3 + 9998 / 50 + 1);
}

TEST(ConsoleShowing, AScreenJustShownWaitsAWholeInterval) {
  ClockedConsole con;
  con.Write("question");
  con.Advance(500);
  // A key was read: the screen is up to date, and the answer's first
  // changes are not drawn half-done.
  con.Shown();
  con.Advance(10);
  con.Fill(7);
  con.Write("Loading");
  EXPECT_EQ(con.shows, 0);
  con.Advance(40);
  con.Write(".");
  EXPECT_EQ(con.shows, 1);
}

}  // namespace
}  // namespace kx
