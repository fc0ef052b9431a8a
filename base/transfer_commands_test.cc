#include <gtest/gtest.h>

#include "base/kx_base.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kClientFields = {{"NAME", 50}, {"CITY", 40}, {"ZIP", 30}};

// A machine with A:CLIENTS (two records) whose context hands it to the main
// program to be loaded at once, as after a hand-back.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSampleDatabase(m, "A:CLIENTS", kClientFields, {{"SMITH", "BOSTON", "02134"}, {"JONES", "AUSTIN", "73301"}});
    m.context.database = "A:CLIENTS";
    m.context.record_length = -1;
  }
  RunResult Run(std::string_view script) { return m.Run(RunKxBase, script); }

  HeadlessMachine m;
};

TEST_F(TransferTest, CommandsHandOverWithTheContext) {
  struct Case {
    const char* script;
    const char* target;
    const char* database;
  };
  const Case cases[] = {
      {"LIS{ENTER}", "KX-PRINT", "A:CLIENTS"},    {"{F6}", "KX-PRINT", "A:CLIENTS"},
      {"sor{ENTER}", "KX-SORT", "A:CLIENTS"},     {"{F7}", "KX-SORT", "A:CLIENTS"},
      {"EXP{ENTER}1{ENTER}", "KX-UTIL", "1A:CLIENTS"}, {"EXP{ENTER}2{ENTER}", "KX-UTIL", "2A:CLIENTS"},
      {"EXP{ENTER}3{ENTER}", "KX-UTIL", "3A:CLIENTS"}, {"{F8}4{ENTER}", "KX-EXPOR", "A:CLIENTS"},
      {"EXP{ENTER}5{ENTER}", "KX-UTIL", "5A:CLIENTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    RunResult r = Run(c.script);
    ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
    EXPECT_EQ(r.exit.target, c.target);
    EXPECT_TRUE(r.exit.pass_context);
    EXPECT_EQ(r.exit.error, "");
    EXPECT_EQ(m.context.database, c.database);
    // The context carries the loaded database's shape, the length positive.
    EXPECT_EQ(m.context.record_length, 120);
    EXPECT_EQ(m.context.field_count, 3);
    EXPECT_EQ(m.context.entry_size, 10);
    EXPECT_EQ(m.context.record_count, 2);
    EXPECT_EQ(m.context.screen_width, 80);
    EXPECT_EQ(m.context.field_names[2], "CITY");
    EXPECT_EQ(m.context.field_lengths[3], 30);
    EXPECT_EQ(m.context.field_names[4], "");
    // Announced alone on a cleared screen, row 12 from column 25.
    EXPECT_EQ(m.console.RowText(12), std::string(24, ' ') + "Transferring to " + c.target + "...");
    EXPECT_EQ(m.console.RowText(1), "");
    EXPECT_EQ(m.console.RowText(25), "");
  }
}

TEST_F(TransferTest, UtilitiesMenuReturnsWithSixOrEscape) {
  for (const char* leave : {"6{ENTER}", "{ESC}"}) {
    SCOPED_TRACE(leave);
    SetUp();
    RunResult r = Run(std::string("EXP{ENTER}") + leave);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_FALSE(r.exit.target.size());
    EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
    EXPECT_EQ(m.console.RowText(25), "Your Command:");
    EXPECT_EQ(m.context.database, "A:CLIENTS");
    EXPECT_FALSE(m.FileExists("A:CLIENTS.KEY"));
  }
}

TEST_F(TransferTest, UtilitiesMenuScreen) {
  RunResult r = Run("EXP{ENTER}7{ENTER}");  // 7 is not offered: it beeps
  EXPECT_TRUE(r.keys_ran_out);
  const std::string col(23, ' ');
  EXPECT_EQ(m.console.RowText(2), col + "DATABASE UTILITIES");
  EXPECT_EQ(m.console.RowText(5), col + "1. Copy (backup a database)");
  EXPECT_EQ(m.console.RowText(7), col + "2. Rename a database");
  EXPECT_EQ(m.console.RowText(9), col + "3. Delete a database");
  EXPECT_EQ(m.console.RowText(11), col + "4. Export a database");
  EXPECT_EQ(m.console.RowText(13), col + "5. Merge 2 databases");
  EXPECT_EQ(m.console.RowText(15), col + "6. Return to KX-Base program");
  EXPECT_EQ(m.console.RowText(25), "Select a number:");
  EXPECT_GE(m.console.beeps(), 2);  // the 7, then Enter on an empty answer
}

TEST_F(TransferTest, EndQuitsResumesOrStartsOver) {
  // Q ends on a cleared screen.
  RunResult r = Run("END{ENTER}q{ENTER}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.target, "");
  EXPECT_EQ(r.exit.error, "");
  EXPECT_EQ(m.console.Dump().find_first_not_of("\n"), std::string::npos) << m.console.Dump();

  // R goes back to the menu and nothing else happens.
  SetUp();
  r = Run("{F10}R{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
  EXPECT_EQ(m.console.RowText(25), "Your Command:");

  // C starts over as from the operating system: the notice and the drive
  // question, with the context emptied.
  SetUp();
  m.context.access_code = "old code";
  m.context.smart_keys[4] = "old key";
  r = Run("END{ENTER}C{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_NE(m.console.RowText(1).find(kStartupNotice[0]), std::string::npos) << m.console.Dump();
  EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:");
  EXPECT_EQ(m.context.database, "");
  EXPECT_EQ(m.context.record_length, 0);
  EXPECT_EQ(m.context.field_count, 0);
  EXPECT_EQ(m.context.access_code, "");
  EXPECT_EQ(m.context.smart_keys[4], "");

  // ... and a database chosen after it loads as usual.
  r = m.Run(RunKxBase, "A{ENTER}CLIENTS{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
}

// The smart keys reach their file before the program is left, only when the
// KEY command changed them, and under the database's own name.
TEST_F(TransferTest, SmartKeysAreSavedBeforeLeavingWhenChanged) {
  const std::string set_key_3 = "KEY{ENTER}3{ENTER}Y/{ENTER}{ENTER}";
  std::string expected_file;
  for (int k = 0; k < 10; ++k) expected_file += k == 3 ? "\"Y/\"\r\n" : "\"\"\r\n";

  struct Case {
    std::string script;
    bool written;
  };
  const Case cases[] = {
      {set_key_3 + "LIS{ENTER}", true},
      {set_key_3 + "SOR{ENTER}", true},
      {set_key_3 + "EXP{ENTER}3{ENTER}", true},
      {set_key_3 + "EXP{ENTER}4{ENTER}", true},
      {set_key_3 + "END{ENTER}Q{ENTER}", true},
      {set_key_3 + "END{ENTER}C{ENTER}", true},
      {set_key_3 + "END{ENTER}R{ENTER}", false},
      {set_key_3 + "EXP{ENTER}6{ENTER}", false},
      {"LIS{ENTER}", false},
      {"END{ENTER}Q{ENTER}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    m.drives.Remove("A:CLIENTS.KEY");
    SetUp();
    m.context.smart_keys = {};
    RunResult r = Run(c.script);
    EXPECT_EQ(r.exit.error, "");
    ASSERT_EQ(m.FileExists("A:CLIENTS.KEY"), c.written) << m.console.Dump();
    if (c.written) {
      EXPECT_EQ(m.ReadFile("A:CLIENTS.KEY"), expected_file);
    }
  }
}

TEST_F(TransferTest, ChangeOfFileShowsTheNoticeAfterSavingTheKeys) {
  RunResult r = Run("KEY{ENTER}0{ENTER}abc{ENTER}{ENTER}END{ENTER}C{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.KEY").substr(0, 7), "\"abc\"\r\n");
  EXPECT_NE(m.console.RowText(1).find(kStartupNotice[0]), std::string::npos);
}

// A key file that cannot be written is an error that ends the program; it
// does not hand over as if all were well.
TEST_F(TransferTest, SmartKeysThatCannotBeSavedEndTheProgram) {
  for (const char* leave : {"LIS{ENTER}", "END{ENTER}Q{ENTER}"}) {
    SCOPED_TRACE(leave);
    SetUp();
    std::filesystem::create_directory(m.DrivePath('A') / "CLIENTS.KEY");
    RunResult r = Run(std::string("KEY{ENTER}1{ENTER}x{ENTER}{ENTER}") + leave);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(r.exit.target, "");
    EXPECT_NE(r.exit.error, "");
    std::filesystem::remove_all(m.DrivePath('A') / "CLIENTS.KEY");
  }
}

}  // namespace
}  // namespace kx
