/*
 * Checks the NAM and KEY commands by typing scripted keys on a headless machine and then looking
 * at its screen, beeps, files and context. The NAM tests go through the whole main program,
 * opening a one-record database first, so they also see the header file and what a later ADD does
 * with a new name. Most KEY tests call KeysCommand directly on a session of their own. A script
 * may stop in the middle of a question: the run ends when the keys run out, and the screen still
 * shows what was being asked.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/base_session.h"
#include "base/commands.h"
#include "base/kx_base.h"
#include "base/record_form.h"
#include "common/database/header_file.h"
#include "common/database/smart_key_file.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

// Each field is a name line and a length line, the length with a space in front.
const char kClientsHeader[] = "NAME\r\n 15\r\nCITY\r\n 10\r\nCITIZEN\r\n 3\r\n";
// One record, SMITH of BOSTON, US, followed by the end markers.
const char kClientsIndex[] = "SMBOUS0001\\\\\\\\\\\\\\\\\\\\";
// A record is 15 + 10 + 3 = 28 characters and a carriage return, so the end marker starts at
// offset 29, where the next added record goes.
const char kClientsData[] = "SMITH          BOSTON    US \r\\                            ";

void MakeClients(HeadlessMachine& m) {
  WriteSampleDatabase(m, "A:CLIENTS", {{"NAME", 15}, {"CITY", 10}, {"CITIZEN", 3}}, {{"SMITH", "BOSTON", "US"}});
}

// Starts the main program, opens A:CLIENTS and types the rest.
RunResult OpenClients(HeadlessMachine& m, const std::string& script) {
  // The first two answers are the drive and the database name, so the script starts at the command
  // prompt.
  return m.Run(RunKxBase, "a{ENTER}clients{ENTER}" + script);
}

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeClients(m); }
  RunResult Base(const std::string& script) { return OpenClients(m, script); }
  // The marker sits in the cell just left of the field's value: column 13 when the value starts at
  // column 14.
  bool MarkedAt(int field) const { return m.console.CellAt(FormRow(field), ValueColumn(field) - 1).ch == kFieldMarker; }

  HeadlessMachine m;
};

TEST_F(NamesTest, ShowsTheFieldsWithTheirLengths) {
  Base("NAM{ENTER}");
  EXPECT_EQ(m.console.RowText(3), "NAME          15");
  EXPECT_EQ(m.console.RowText(4), "CITY          10");
  EXPECT_EQ(m.console.RowText(5), "CITIZEN        3");
  EXPECT_EQ(m.console.RowText(25), "Which name to change:");
  EXPECT_EQ(m.console.RowText(1).substr(75), "NAM");
}

// CI begins both CITY and CITIZEN; field 2 wins because it comes first.
TEST_F(NamesTest, LookupMarksTheFirstFieldThatBeginsWithTheText) {
  Base("NAM{ENTER}CI{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "ENTER THE NEW NAME:");
  EXPECT_TRUE(MarkedAt(2));
  EXPECT_FALSE(MarkedAt(3));
  EXPECT_EQ(m.console.beeps(), 0);
}

TEST_F(NamesTest, TextsThatBeginNoFieldBeep) {
  // Case matters, and a text longer than every name matches none.
  Base("NAM{ENTER}ci{ENTER}XYZ{ENTER}CITIZENS{ENTER}");
  // One beep for each refused text, and the question is asked again each time.
  EXPECT_EQ(m.console.beeps(), 3);
  EXPECT_EQ(m.console.RowText(25), "Which name to change:");
  for (int field = 1; field <= 3; ++field) EXPECT_FALSE(MarkedAt(field));
}

TEST_F(NamesTest, RenamesAndWritesTheHeaderOnlyWhenLeftWithEnter) {
  // The keys follow NAM. The last {ENTER} of each case answers the field question with nothing,
  // which is what writes the header.
  struct Case {
    const char* what;
    const char* keys;
    const char* header;
  };
  Case cases[] = {
      {"one field", "CI{ENTER}TOWN{ENTER}{ENTER}", "NAME\r\n 15\r\nTOWN\r\n 10\r\nCITIZEN\r\n 3\r\n"},
      {"two fields, any characters", "NAME{ENTER}A, \"B\" \xE9{ENTER}CITIZEN{ENTER}  x{ENTER}{ENTER}",
       "A, \"B\" \xE9\r\n 15\r\nCITY\r\n 10\r\n  x\r\n 3\r\n"},
      {"an empty new name changes nothing", "CI{ENTER}{ENTER}{ENTER}", kClientsHeader},
      {"twelve characters at most", "N{ENTER}ABCDEFGHIJKLMNOP{ENTER}{ENTER}",
       "ABCDEFGHIJKL\r\n 15\r\nCITY\r\n 10\r\nCITIZEN\r\n 3\r\n"},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that no rename carries over into the next one.
    HeadlessMachine m;
    MakeClients(m);
    RunResult r = OpenClients(m, std::string("NAM{ENTER}") + c.keys);
    EXPECT_TRUE(r.keys_ran_out) << c.what;
    EXPECT_EQ(m.console.RowText(25), "Your Command:") << c.what;
    EXPECT_EQ(m.ReadFile("A:CLIENTS.HDR"), c.header) << c.what;
    // Only the names change: records and index stay as they were.
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), kClientsData) << c.what;
    EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), std::string(kClientsIndex)) << c.what;
  }
}

// A rename clears the screen before the fields are listed again, which also takes the marker away.
TEST_F(NamesTest, NewNameIsShownOnAFreshScreen) {
  Base("NAM{ENTER}CI{ENTER}TOWN{ENTER}");
  EXPECT_EQ(m.console.RowText(4), "TOWN          10");
  EXPECT_FALSE(MarkedAt(2));
  EXPECT_EQ(m.console.RowText(25), "Which name to change:");
}

TEST_F(NamesTest, EmptyNewNameShowsTheFieldsAgainWithoutClearing) {
  Base("NAM{ENTER}CI{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "Which name to change:");
  // The marker (\x11) from the lookup is still there, since the list was drawn over the old
  // screen.
  EXPECT_EQ(m.console.RowText(4), "CITY        \x11 10");
}

// Escape leaves NAM without reaching the header write, but the name was already changed in memory,
// so the second NAM lists TOWN.
TEST_F(NamesTest, EscapeKeepsTheOldHeaderButTheNewNamesStayInUse) {
  RunResult r = Base("NAM{ENTER}CI{ENTER}TOWN{ENTER}{ESC}NAM{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.HDR"), kClientsHeader);
  EXPECT_EQ(m.console.RowText(4), "TOWN          10");
  // Field names count from 1 here, so CITY, the second field, is number 2.
  EXPECT_EQ(m.context.field_names[2], "TOWN");

  // Loaded again, the database has its old names.
  m.context = ChainContext{};
  // With the context emptied, the database is opened anew and its names come from the unchanged
  // header.
  Base("NAM{ENTER}");
  EXPECT_EQ(m.console.RowText(4), "CITY          10");
}

// CITI is long enough to pass over CITY, so field 3 is renamed. Of ab12 the two letters beep and
// 12 stays.
TEST_F(NamesTest, NumericNameTakesEffectAtOnce) {
  // CITIZEN becomes numeric: letters typed into it at the next ADD beep.
  Base("NAM{ENTER}CITI{ENTER}NO#{ENTER}{ENTER}ADD{ENTER}JONES{ENTER}DENVER{ENTER}ab12{ENTER}");
  EXPECT_EQ(m.console.beeps(), 2);
  EXPECT_EQ(m.console.Row(FormRow(3)).substr(13, 2), "12");
}

// The script gives ADD no answer for the second field: after JONES comes US, which lands in
// CITIZEN. The date fills ten places as 06-09-24 and two spaces.
TEST_F(NamesTest, DateNameFillsItselfAtTheNextAdd) {
  m.clock.Set(DateTime{2024, 6, 9, 10, 30, 0});
  RunResult r = Base("NAM{ENTER}CITY{ENTER}DATE*{ENTER}{ENTER}ADD{ENTER}JONES{ENTER}US{ENTER}Y{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.HDR"), "NAME\r\n 15\r\nDATE*\r\n 10\r\nCITIZEN\r\n 3\r\n");
  std::string data = m.ReadFile("A:CLIENTS.DTA");
  ASSERT_GE(data.size(), 58u);
  EXPECT_EQ(data.substr(29, 29), "JONES          06-09-24  US \r");
}

// The KEY command on a session of its own: it needs no database.
struct KeysFixture {
  // The session already exists when this body runs, as members are built first; the keys set here
  // reach it through the shared context.
  explicit KeysFixture(int width = 80) {
    m.console.SetMode(width);
    for (size_t k = 0; k < 10; ++k) m.context.smart_keys[k] = "key" + std::to_string(k);
  }
  // Runs KEY with the keys typed; false when it was still asking.
  bool Keys(const std::string& script) {
    m.console.Type(script);
    try {
      KeysCommand(s);
    } catch (const KeysExhausted&) {
      // Running out of keys inside a question is expected: the caller can then look at the screen
      // as it was left.
      return false;
    }
    return true;
  }

  // Must stay declared before the session, which is built from its platform and context.
  HeadlessMachine m;
  BaseSession s{m.platform, m.context};
};

TEST(KeysCommand, ListsTheKeysAndAsks) {
  KeysFixture f;
  f.m.context.smart_keys[9] = "SOR/";
  EXPECT_FALSE(f.Keys(""));
  EXPECT_EQ(f.m.console.RowText(1), " 0 key0");
  EXPECT_EQ(f.m.console.RowText(10), " 9 SOR/");
  EXPECT_EQ(f.m.console.RowText(25), "Which Key (0-9):, or Press [ENTER]:");

  // A new call starts KEY from the beginning, as the first one ended inside its question. The old
  // text is shown for editing with the cursor on its first character.
  EXPECT_FALSE(f.Keys("4{ENTER}"));
  EXPECT_EQ(f.m.console.RowText(24), "New Value for (Alt)4");
  EXPECT_EQ(f.m.console.RowText(25), "key4");
  EXPECT_EQ(f.m.console.cursor_col(), 1);
}

// A text may be five characters shorter than the screen is wide: 80 - 5 = 75, so 80 typed
// characters give 5 beeps. With {RIGHT} twice, "ke" is kept from key3, X follows and the rest is
// dropped.
TEST(KeysCommand, SetsKeys) {
  struct Case {
    const char* what;
    int width;
    std::string keys;
    std::string text;  // key 3 afterwards
    int beeps;
  };
  Case cases[] = {
      {"a new text", 80, "3{ENTER}Y/{ENTER}{ENTER}", "Y/", 0},
      {"an empty answer empties the key", 80, "3{ENTER}{ENTER}{ENTER}", "", 0},
      {"the right arrow copies the old text", 80, "3{ENTER}{RIGHT}{RIGHT}X{ENTER}{ENTER}", "keX", 0},
      {"commas are taken", 80, "3{ENTER}A, B,{ENTER}{ENTER}", "A, B,", 0},
      {"a quotation mark is refused", 80, "3{ENTER}say \"hi\"{ENTER}{ENTER}", "say hi", 2},
      {"75 characters on 80 columns", 80, "3{ENTER}" + std::string(80, 'x') + "{ENTER}{ENTER}", std::string(75, 'x'), 5},
      {"35 characters on 40 columns", 40, "3{ENTER}" + std::string(40, 'x') + "{ENTER}{ENTER}", std::string(35, 'x'), 5},
  };
  for (const Case& c : cases) {
    KeysFixture f(c.width);
    EXPECT_TRUE(f.Keys(c.keys)) << c.what;
    EXPECT_EQ(f.m.context.smart_keys[3], c.text) << c.what;
    EXPECT_TRUE(f.s.smart_keys_changed) << c.what;
    EXPECT_EQ(f.m.console.beeps(), c.beeps) << c.what;
    // A neighbouring key shows that only the chosen one was changed.
    EXPECT_EQ(f.m.context.smart_keys[4], "key4") << c.what;
  }
}

TEST(KeysCommand, EnterAtOnceChangesNothing) {
  KeysFixture f;
  EXPECT_TRUE(f.Keys("{ENTER}"));
  EXPECT_FALSE(f.s.smart_keys_changed);
  EXPECT_EQ(f.m.context.smart_keys[0], "key0");
}

// Alt+3 plays the stored text into the question. Nothing may be left pending, or the rest would
// answer the next question.
TEST(KeysCommand, KeyThreeAnswersAYesNoQuestionWithAlt3) {
  KeysFixture f;
  ASSERT_TRUE(f.Keys("3{ENTER}Y/{ENTER}{ENTER}"));
  f.m.console.Type("{ALT3}");
  EXPECT_EQ(f.s.input.AskYesNo("Sure? "), 'Y');
  EXPECT_EQ(f.m.context.pending_keys, "");
}

// Commas and leading spaces must come back from the file unchanged. The quotation marks typed for
// key 2 are refused on entry, so they never reach it.
TEST(KeysCommand, TypedTextsSurviveTheKeyFile) {
  KeysFixture f;
  ASSERT_TRUE(f.Keys("1{ENTER}NAME, CITY/{ENTER}2{ENTER}  \"quoted\" ,{ENTER}{ENTER}"));
  WriteSmartKeys(f.m.drives, "A:CLIENTS", f.m.context.smart_keys);
  SmartKeys read;
  ReadSmartKeys(f.m.drives, "A:CLIENTS", read);
  EXPECT_EQ(read, f.m.context.smart_keys);
  EXPECT_EQ(read[1], "NAME, CITY/");
  EXPECT_EQ(read[2], "  quoted ,");
}

TEST(KeysCommand, FromTheMenu) {
  HeadlessMachine m;
  MakeClients(m);
  m.WriteFile("A:CLIENTS.KEY", "\"one\"\r\n\"two\"\r\n");
  // Opening the database loads the two keys from its file; key 5 is then set in memory only.
  RunResult r = OpenClients(m, "KEY{ENTER}5{ENTER}FIVE{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.context.smart_keys[0], "one");
  EXPECT_EQ(m.context.smart_keys[1], "two");
  EXPECT_EQ(m.context.smart_keys[5], "FIVE");
  // The file is written at the next transfer or end, not by KEY itself.
  EXPECT_EQ(m.ReadFile("A:CLIENTS.KEY"), "\"one\"\r\n\"two\"\r\n");
}

}  // namespace
}  // namespace kx
