// How the utilities program starts for each context, its menu and the ways
// out of it.
#include "util/kx_util.h"

#include <gtest/gtest.h>

#include "common/shell/screen.h"
#include "testing/headless_machine.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

// No keys are scripted, so each run stops at the first question it asks, and the screen then shows
// where that start led.
TEST(KxUtilStart, ChoiceDigitStartsTheUtilityAndIsTakenOff) {
  struct Case {
    const char* database;
    const char* row2;  // the utility's title, or empty for the menu
    const char* row25;
    const char* left;  // the database string afterwards
  };
  const Case cases[] = {
      {"1A:CLIENTS", "DATABASE COPY", "Which drive has Database to be copied:", "A:CLIENTS"},
      {"2A:CLIENTS", "DATABASE RENAME", "Which drive has file to be renamed:", "A:CLIENTS"},
      {"3A:CLIENTS", "DATABASE DELETION", "Which drive has file for deletion:", "A:CLIENTS"},
      {"5A:CLIENTS", "DATABASE MERGE", "What drive has database to merge into:", "A:CLIENTS"},
      // Without a digit the first character still goes.
      {"A:CLIENTS", "", "Select a number:", ":CLIENTS"},
      {"9A:CLIENTS", "", "Select a number:", "A:CLIENTS"},
      {"", "", "Select a number:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    HeadlessMachine m;
    m.context.database = c.database;
    m.context.record_length = 120;
    m.context.screen_width = 80;
    m.context.foreground = 7;
    RunResult r = m.Run(RunKxUtil, "");
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), c.row25) << m.console.Dump();
    // DATABASE COPY has 13 characters: 40 - 6 - 1 gives 33 blanks, and the title begins in column
    // 34. The menu cases have no title and skip this check.
    if (*c.row2) {
      // Centred: column 40 - length / 2.
      EXPECT_EQ(m.console.RowText(2), std::string(40 - std::string(c.row2).size() / 2 - 1, ' ') + c.row2);
    }
    // The digit is already gone while the utility still waits for its first answer, so leaving it
    // at any point cannot start it a second time.
    EXPECT_EQ(m.context.database, c.left);
    // A positive record length stays as it came; WaysOut hands over a negative one, which does
    // not.
    EXPECT_EQ(m.context.record_length, 120);
  }
}

TEST(KxUtilStart, AfterAUtilityTheMenuIsShown) {
  HeadlessMachine m;
  m.context.database = "1A:CLIENTS";
  m.context.screen_width = 80;
  m.context.foreground = 7;
  // Escape at the first question of the copy.
  RunResult r = m.Run(RunKxUtil, "{ESC}");
  // Running out of keys means that the program is still waiting: Escape ended the copy, not the
  // program.
  EXPECT_TRUE(r.keys_ran_out);
  const char* const lines[] = {"1. Copy (backup) a database",  "2. Rename a database",
                               "3. Delete a database",         "4. Export a database",
                               "5. Merge 2 similar databases", "6. Return to KX-Base program",
                               "7. Quit processing"};
  // The choices stand on every second row, from 5 for the first to 5 + 2 * 6 = 17 for the last.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m.console.RowText(5 + 2 * i), std::string(24, ' ') + lines[i]);
  EXPECT_EQ(m.console.RowText(25), "Select a number:");
}

TEST(KxUtilStart, ScreenFromTheContextOrDefaults) {
  struct Case {
    const char* what;
    int16_t width, fg, bg;
    int want_width;
    uint8_t want_attr;
  };
  // The background goes into the high four bits of the attribute and the foreground into the low
  // four: 14 on 1 gives 0x1E. A context of zeros gives 80 columns and 7 on 0.
  const Case cases[] = {
      {"started by a person", 0, 0, 0, 80, 0x07},
      {"80 columns, yellow on blue", 80, 14, 1, 80, 0x1E},
      {"40 columns", 40, 7, 0, 40, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.context.screen_width = c.width;
    m.context.foreground = c.fg;
    m.context.background = c.bg;
    m.Run(RunKxUtil, "");
    EXPECT_EQ(m.console.width(), c.want_width);
    EXPECT_EQ(m.console.CellAt(5, 1).attr, c.want_attr);
    // The menu's indent follows the width: 80 / 2 - 16 = 24 blanks, or 20 - 16 = 4 on the narrow
    // screen.
    EXPECT_EQ(m.console.RowText(5), std::string(c.want_width / 2 - 16, ' ') + "1. Copy (backup) a database");
  }
}

// Every utility opens with a drive question and lists the names of the
// databases on that drive, as many to a row as a listing entry fits.
TEST(KxUtilStart, DriveListingShowsTheDatabaseNames) {
  struct Case {
    int16_t width;
    std::vector<const char*> rows;  // rows 6, 7, ...
  };
  // Entries start 14 columns apart, which puts five on a row of 80 columns and three on a row of
  // 40.
  const Case cases[] = {
      {80, {"ALPHA         BRAVO         CHARLIE       DELTA         ECHO", "PAY!"}},
      {40, {"ALPHA         BRAVO         CHARLIE", "DELTA         ECHO          PAY!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    HeadlessMachine m;
    // Written out of order, so that the expected rows also prove the listing is sorted.
    for (const char* name : {"ECHO", "ALPHA", "PAY!", "CHARLIE", "DELTA", "BRAVO"}) {
      WriteDatabase(m, std::string("A:") + name, MakeDatabase(kTwoFields, 1, "X"));
    }
    // A file that belongs to no database must not turn up among the names.
    m.WriteFile("A:NOTES.TXT", "not a database");
    m.context.database = "1A:ALPHA";
    m.context.screen_width = c.width;
    m.context.foreground = 7;
    RunResult r = m.Run(RunKxUtil, "a{ENTER}");
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(5), "");
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(m.console.RowText(6 + static_cast<int>(i)), c.rows[i]);
    // With the empty row 5 above, this empty row below shows that the listing holds the six names
    // and nothing more.
    EXPECT_EQ(m.console.RowText(6 + static_cast<int>(c.rows.size())), "") << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), "Which Database to copy:");
  }
}

TEST(KxUtilMenu, WaysOut) {
  struct Case {
    const char* what;
    const char* database;
    const char* script;
    const char* target;
    bool pass_context;
    int16_t record_length;
    const char* row12;
  };
  // The record length goes in as -30. The way back to KX-BASE turns it into -1, while export and
  // quitting leave 30. Only export goes without passing the context on. The 4 in front of the
  // database string leads to export with no key typed.
  const Case cases[] = {
      {"back to the main program", "", "6{ENTER}", "KX-BASE", true, -1, "Transferring to KX-Base ..."},
      {"export from the menu", "", "4{ENTER}", "KX-EXPOR", false, 30, "Transferring to KX-Expor..."},
      {"export chosen in the main program", "4A:CLIENTS", "", "KX-EXPOR", false, 30, "Transferring to KX-Expor..."},
      {"quit", "", "7{ENTER}Y{ENTER}", "", true, 30, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.context.database = c.database;
    m.context.record_length = -30;
    m.context.screen_width = 80;
    m.context.foreground = 7;
    RunResult r = m.Run(RunKxUtil, c.script);
    // This has to hold first: the exit fields tell of a way out only when the program ended by
    // itself.
    ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
    EXPECT_EQ(r.exit.target, c.target);
    EXPECT_EQ(r.exit.pass_context, c.pass_context);
    EXPECT_EQ(m.context.record_length, c.record_length);
    EXPECT_EQ(m.console.RowText(12), *c.row12 ? std::string(26, ' ') + c.row12 : "") << m.console.Dump();
  }
}

TEST(KxUtilMenu, QuitAnsweredNoAndEscapeStayInTheMenu) {
  HeadlessMachine m;
  m.context.screen_width = 80;
  m.context.foreground = 7;
  // N returns to the menu, Escape in the menu changes nothing, and Escape at the quit question
  // counts as a no. The last two keys are then typed in the menu without Enter.
  RunResult r = m.Run(RunKxUtil, "7{ENTER}N{ENTER}{ESC}7{ENTER}{ESC}8x");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Select a number:");
  EXPECT_EQ(m.console.RowText(17), std::string(24, ' ') + "7. Quit processing");
  // 8 and x are not choices.
  EXPECT_EQ(m.console.beeps(), 2);
}

}  // namespace
}  // namespace kx
