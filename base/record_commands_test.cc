#include "base/record_commands.h"

#include <gtest/gtest.h>

#include "base/record_test_fixture.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

// Ten clients; position 2 is deleted.
std::vector<Client> TenClients() {
  return {{"ADAMS", "AKRON", "44301"},      {"SMITH", "BOSTON", "02134", 0, true},
          {"sMALLEY", "CAMDEN", "08101"},   {"SMYTHE", "DALLAS", "75201"},
          {"STONE", "EUGENE", "97401"},     {"BROWN", "FARGO", "58102"},
          {"CLARK", "GARY", "46401"},       {"DAVIS", "HELENA", "59601"},
          {"EVANS", "IRVING", "75014"},     {"FOX", "JACKSON", "39201"}};
}

TEST(Selection, ChoosesByStepNumberOrKey) {
  struct Case {
    std::string answers;  // typed after DIS
    std::string shown;    // the title of the record shown, or the message on the prompt line
  };
  const Case cases[] = {
      {"+{ENTER}", "RECORD # 1 "},  // from no record, + is the first
      {"\\{ENTER}", "RECORD # 10 "},
      {"\\{ENTER}+{ENTER}", "+ not found. Press [ENTER]:"},
      {"#11{ENTER}", "#11 not found. Press [ENTER]:"},
      {"#0{ENTER}", "#0 not found. Press [ENTER]:"},
      {"#{ENTER}", "# not found. Press [ENTER]:"},
      {"#x{ENTER}", "#x not found. Press [ENTER]:"},
      {"# 7{ENTER}", "RECORD # 7 "},
      {"*{ENTER}", "* not found. Press [ENTER]:"},  // no record chosen yet
      {"#3{ENTER}+{ENTER}", "RECORD # 4 "},
      {"#3{ENTER}-{ENTER}", "RECORD # 2 "},  // a deleted record is shown like any other
      {"#3{ENTER}*{ENTER}", "RECORD # 3 "},
      {"#1{ENTER}-{ENTER}", "- not found. Press [ENTER]:"},
      // Key search: either case, deleted records skipped, first in index order.
      {"sm{ENTER}", "RECORD # 3 "},
      {"S{ENTER}", "RECORD # 3 "},
      {"SMY{ENTER}", "RECORD # 4 "},
      {"st{ENTER}", "RECORD # 5 "},
      {"smith{ENTER}", "SMITH not found. Press [ENTER]:"},
      {"smythes{ENTER}", "SMYTHES not found. Press [ENTER]:"},
      {"#8{ENTER}fox{ENTER}", "RECORD # 10 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    auto m = ClientsAfter(TenClients(), "DIS{ENTER}" + c.answers);
    if (c.shown.starts_with("RECORD")) {
      EXPECT_EQ(m->console.RowText(1).substr(0, c.shown.size()), c.shown);
      EXPECT_EQ(m->console.RowText(24), "KEY, or #n,*,+,-,\\");
    } else {
      EXPECT_EQ(m->console.RowText(25), c.shown);
    }
  }
}

TEST(Selection, ASearchLongerThanTheKeyRunsOnIntoTheNextField) {
  auto setup = [](HeadlessMachine& m) {
    m.WriteFile("A:CLIENTS.HDR", "KEY\r\n 3\r\nREST\r\n 10\r\n");
    m.WriteFile("A:CLIENTS.INX", "ABDE0001ABDX0002ABDE0003" + std::string(8, '\\'));
    m.WriteFile("A:CLIENTS.DTA", "ABXDEF       \rABCDXE       \rabcdefgh     \r\\" + std::string(13, ' '));
  };
  struct Case {
    const char* answers;
    const char* shown;
  };
  const Case cases[] = {
      {"abcde{ENTER}", "RECORD # 3 "},  // the answer may be 5 characters over a 3-character key
      {"ABCD{ENTER}", "RECORD # 2 "},
      {"ABCDEF{ENTER}", "RECORD # 3 "},  // the sixth character does not fit the answer
      {"ABCXX{ENTER}", "ABCXX not found. Press [ENTER]:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    auto m = ClientsAfter(setup, std::string("DIS{ENTER}") + c.answers);
    std::string shown = c.shown;
    EXPECT_EQ(shown.starts_with("RECORD") ? m->console.RowText(1).substr(0, shown.size()) : m->console.RowText(25),
              shown);
  }
}

TEST(Selection, OnlyEntriesWhoseStoredCharactersAgreeAreRead) {
  // Entry 1 says SM..., its data record says JONES: the index decides which
  // records are read at all, the data record whether they match.
  auto setup = [](HeadlessMachine& m) {
    MakeClients(m, {{"SMITH", "BOSTON", "02134"}});
    m.WriteFile("A:CLIENTS.DTA", ClientRecord("JONES", "BOSTON", "02134") + DataEnd());
  };
  EXPECT_EQ(ClientsAfter(setup, "DIS{ENTER}JONES{ENTER}")->console.RowText(25), "JONES not found. Press [ENTER]:");
  EXPECT_EQ(ClientsAfter(setup, "DIS{ENTER}SM{ENTER}")->console.RowText(25), "SM not found. Press [ENTER]:");
}

TEST(Selection, KeysTypedDuringASearch) {
  struct Case {
    const char* what;
    const char* answers;
    const char* title;  // row 1 when the keys have run out
    const char* prompt;
  };
  const Case cases[] = {
      // Escape stops the search before it reaches FOX: no record, no message.
      {"escape", "#3{ENTER}FOX{ENTER}{ESC}{WAIT}", "RECORD # 3 ", ""},
      // Other keys are dropped and the search goes on.
      {"other keys", "#3{ENTER}FOX{ENTER}xy{RIGHT}{WAIT}", "RECORD # 10 ", ""},
      {"escape then *", "#3{ENTER}FOX{ENTER}{ESC}{WAIT}*{ENTER}", "RECORD # 3 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ClientsAfter(TenClients(), std::string("DIS{ENTER}") + c.answers);
    EXPECT_EQ(m->console.RowText(1).substr(0, std::string(c.title).size()), c.title);
    EXPECT_EQ(m->console.RowText(24), "KEY, or #n,*,+,-,\\");
    EXPECT_EQ(m->console.RowText(25), c.prompt);
  }
}

TEST(RecordScreens, DisplayShowsTheRecordAndAsksForTheNext) {
  std::vector<Client> clients = FiveClients();
  clients[2].deleted = true;
  auto m = ClientsAfter(clients, "DIS{ENTER}#2{ENTER}");
  const HeadlessConsole& con = m->console;
  EXPECT_EQ(con.Row(1), "RECORD # 2" + std::string(65, ' ') + "DIS  ");
  EXPECT_EQ(con.RowText(2), "");
  EXPECT_EQ(con.RowText(3), "NAME         JONES");
  EXPECT_EQ(con.RowText(4), "CITY         DENVER");
  EXPECT_EQ(con.RowText(5), "ZIP          80201");
  EXPECT_EQ(con.RowText(24), "KEY, or #n,*,+,-,\\");
  // The answer field starts at column 1 and is as wide as the key field (15).
  EXPECT_EQ(con.RowText(25), "");
  EXPECT_EQ(con.CellAt(25, 1).attr, 0x70);
  EXPECT_EQ(con.CellAt(25, 15).attr, 0x70);
  EXPECT_EQ(con.CellAt(25, 16).attr, 0x07);
  EXPECT_EQ(con.cursor_row(), 25);
  EXPECT_EQ(con.cursor_col(), 1);
  EXPECT_EQ(con.beeps(), 0);

  auto deleted = ClientsAfter(clients, "DIS{ENTER}#3{ENTER}");
  EXPECT_EQ(deleted->console.RowText(3), "NAME         " + std::string(15, '/'));
  EXPECT_EQ(deleted->console.RowText(4), "CITY         " + std::string(10, '/'));
  EXPECT_EQ(deleted->console.RowText(5), "ZIP          " + std::string(5, '/'));
}

TEST(RecordScreens, SearchingShowsWhatIsLocated) {
  HeadlessMachine m;
  MakeClients(m, FiveClients());
  SearchWatchingConsole console;
  console.Type("a{ENTER}clients{ENTER}DIS{ENTER}da{ENTER}");
  Platform platform{console, m.drives, m.printer, m.clock};
  ChainContext context;
  EXPECT_THROW(RunKxBase(platform, context), KeysExhausted);
  EXPECT_EQ(console.row24, "Press [Esc] to abort.");
  EXPECT_EQ(console.row25, "Locating NAME=da");
  EXPECT_EQ(console.RowText(1).substr(0, 11), "RECORD # 5 ");
}

TEST(RecordScreens, TheModifyScreen) {
  struct Case {
    const char* answers;  // typed after MOD and #2
    std::vector<std::string> rows;  // rows 1, 4, 24, 25
    int cursor_row, cursor_col;
  };
  const std::string title = "MODIFYING # 2" + std::string(62, ' ') + "MOD";
  const Case cases[] = {
      {"", {title, "CITY         DENVER", "Field to Modify, or [enter]", ""}, 25, 1},
      // An unknown name asks again and marks nothing.
      {"CITIES{ENTER}", {title, "CITY         DENVER", "Field to Modify, or [enter]", ""}, 25, 1},
      // The field is marked and the old value shown; entry starts at the value.
      {"CI{ENTER}", {title, "CITY        \x11" "DENVER", "", "Old Value:DENVER"}, 4, 14},
      {"CI{ENTER}{RIGHT}{RIGHT}", {title, "CITY        \x11" "DENVER", "", "Old Value:DENVER"}, 4, 16},
      // After the entry the form shows the new value and asks again.
      {"CI{ENTER}{RIGHT}{RIGHT}X{ENTER}", {title, "CITY        \x11" "DEX", "Field to Modify, or [enter]", ""}, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    auto m = ClientsAfter(FiveClients(), std::string("MOD{ENTER}#2{ENTER}") + c.answers);
    const HeadlessConsole& con = m->console;
    EXPECT_EQ(con.RowText(1), c.rows[0]);
    EXPECT_EQ(con.RowText(4), c.rows[1]);
    EXPECT_EQ(con.RowText(24), c.rows[2]);
    EXPECT_EQ(con.RowText(25), c.rows[3]);
    EXPECT_EQ(con.cursor_row(), c.cursor_row);
    EXPECT_EQ(con.cursor_col(), c.cursor_col);
  }
}

TEST(RecordScreens, AddingConfirmsAndCorrects) {
  const std::string add = "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}";
  auto asked = ClientsAfter(FiveClients(), add);
  EXPECT_EQ(asked->console.RowText(1), "ADDING AT # 6" + std::string(62, ' ') + "ADD");
  EXPECT_EQ(asked->console.RowText(3), "NAME         GREEN");
  EXPECT_EQ(asked->console.RowText(5), "ZIP          75201THIS DATA WAS ENTERED:");
  EXPECT_EQ(asked->console.RowText(25), "Is this OK? Y,N,or X(to stop asking)");

  // N: the modify screen for the new record, then the question again with
  // the corrected value shown.
  auto modifying = ClientsAfter(FiveClients(), add + "N{ENTER}");
  EXPECT_EQ(modifying->console.RowText(1), "MODIFYING # 6" + std::string(62, ' ') + "ADD");
  EXPECT_EQ(modifying->console.RowText(24), "Field to Modify, or [enter]");
  auto again = ClientsAfter(FiveClients(), add + "N{ENTER}ZIP{ENTER}75202{ENTER}{ENTER}");
  EXPECT_EQ(again->console.RowText(5), "ZIP         \x11" "75202");
  EXPECT_EQ(again->console.RowText(24), "THIS DATA WAS ENTERED:");
  EXPECT_EQ(again->console.RowText(25), "Is this OK? Y,N,or X(to stop asking)");
  EXPECT_EQ(again->console.RowText(2), "") << "the screen did not scroll";

  auto stored = ClientsAfter(FiveClients(), add + "N{ENTER}ZIP{ENTER}75202{ENTER}{ENTER}Y{ENTER}");
  EXPECT_EQ(stored->console.RowText(1), "ADDING AT # 7");
  EXPECT_EQ(stored->ReadFile("A:CLIENTS.DTA").substr(5 * 31, 31), ClientRecord("GREEN", "DALLAS", "75202"));

  // X stores this record and every following one without asking.
  auto unasked = ClientsAfter(FiveClients(), add + "X{ENTER}KING{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(unasked->console.RowText(1), "ADDING AT # 8");
  EXPECT_EQ(unasked->ReadFile("A:CLIENTS.DTA").substr(6 * 31, 31), ClientRecord("KING", "", ""));
}

TEST(RecordScreens, TheNoteFollowsTheLastFieldWhateverFilledIt) {
  struct Case {
    const char* what;
    std::vector<FieldDef> fields;
    std::string script;  // typed after ADD
    std::string row4;
  };
  const std::vector<FieldDef> ab = {{"A", 3}, {"B", 5}};
  const std::string note = "THIS DATA WAS ENTERED:";
  const Case cases[] = {
      {"typed value", ab, "x{ENTER}ab{ENTER}", "B            ab   " + note},
      {"typed, then taken back", ab, "x{ENTER}abc{BS}{BS}{ENTER}", "B            a    " + note},
      {"full length", ab, "x{ENTER}abcde{ENTER}", "B            abcde" + note},
      {"ditto mark", ab, "x{ENTER}ab{ENTER}Y{ENTER}y{ENTER}\"{ENTER}", "B            ab   " + note},
      {"empty field", ab, "x{ENTER}{ENTER}", "B                 " + note},
      {"EMPTY* of 10", {{"A", 3}, {"EMPTY*", 10}}, "x{ENTER}", Pad("EMPTY*", 23) + note},
      {"TIME* of 8", {{"A", 3}, {"TIME*", 8}}, "x{ENTER}", Pad("TIME*        00:00", 21) + note},
  };
  for (const Case& c : cases) {
    auto m = ClientsAfter([&](HeadlessMachine& hm) { WriteSampleDatabase(hm, "A:CLIENTS", c.fields, {}); },
                          "ADD{ENTER}" + c.script);
    EXPECT_EQ(m->console.RowText(4), c.row4) << c.what << "\n" << m->console.Dump();
    EXPECT_EQ(m->console.RowText(5), "") << c.what;
    EXPECT_EQ(m->console.RowText(25), "Is this OK? Y,N,or X(to stop asking)") << c.what;
  }
}

TEST(RecordScreens, LongAnswersStayOnThePromptLine) {
  // A 65-character key under a 12-character name: the search line and the
  // not-found message are cut to the screen rather than scrolling it.
  auto setup = [](HeadlessMachine& m) {
    m.WriteFile("A:CLIENTS.HDR", "CUSTOMERNAME\r\n 65\r\n");
    m.WriteFile("A:CLIENTS.INX", "AA0001" + std::string(6, '\\'));
    m.WriteFile("A:CLIENTS.DTA", "AA" + std::string(63, ' ') + "\r\\" + std::string(65, ' '));
  };
  auto m = ClientsAfter(setup, "DIS{ENTER}#1{ENTER}" + std::string(65, 'Z') + "{ENTER}");
  EXPECT_EQ(m->console.RowText(1).substr(0, 11), "RECORD # 1 ");
  EXPECT_EQ(m->console.RowText(3), "CUSTOMERNAME AA");
  EXPECT_EQ(m->console.RowText(25), std::string(52, 'Z') + " not found. Press [ENTER]:");
}

TEST(RecordScreens, NamesLongerThanTwelveAreShownCutAndKeptWhole) {
  // A damaged or foreign header: names of 22 and of 800 characters (a
  // header no larger than one of 41 fields of 12 characters, the largest
  // that is read).
  const std::vector<FieldDef> fields = {{"CUSTOMERNAMEANDADDRESS", 10}, {std::string(800, 'Q'), 5}};
  auto setup = [&](HeadlessMachine& m) { WriteSampleDatabase(m, "A:CLIENTS", fields, {{"SMITH", "12"}}); };
  struct Case {
    const char* script;
    std::vector<std::pair<int, std::string>> rows;
  };
  const Case cases[] = {
      {"DIS{ENTER}#1{ENTER}", {{3, "CUSTOMERNAME SMITH"}, {4, "QQQQQQQQQQQQ 12"}, {5, ""}}},
      {"ADD{ENTER}JONES{ENTER}", {{1, "ADDING AT # 2"}, {3, "CUSTOMERNAME JONES"}, {4, "QQQQQQQQQQQQ"}, {5, ""}}},
      {"NAM{ENTER}", {{3, "CUSTOMERNAME  10"}, {4, "QQQQQQQQQQQQ   5"}, {5, ""}}},
      {"NAM{ENTER}Q{ENTER}", {{4, "QQQQQQQQQQQQ\x11  5"}, {25, "ENTER THE NEW NAME:"}}},
      {"FIN{ENTER}", {{3, "CUSTOMERNAME"}, {4, "QQQQQQQQQQQQ"}, {5, ""}}},
      {"FIN{ENTER}C{ENTER}zz{ENTER}{WAIT}", {{25, "CUSTOMERNAME=ZZ not found. Press [ENTER]:"}}},
  };
  for (const Case& c : cases) {
    auto m = ClientsAfter(setup, c.script);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(m->console.RowText(row), text) << c.script << "\n" << m->console.Dump();
  }

  // The search line while the index is walked.
  HeadlessMachine m;
  setup(m);
  SearchWatchingConsole console;
  console.Type("a{ENTER}clients{ENTER}DIS{ENTER}sm{ENTER}");
  Platform platform{console, m.drives, m.printer, m.clock};
  ChainContext context;
  EXPECT_THROW(RunKxBase(platform, context), KeysExhausted);
  EXPECT_EQ(console.row25, "Locating CUSTOMERNAME=sm");

  // Leaving NAM writes the header: the names not changed go back whole.
  auto named = ClientsAfter(setup, "NAM{ENTER}C{ENTER}CLIENT{ENTER}{ENTER}");
  EXPECT_EQ(named->ReadFile("A:CLIENTS.HDR"), "CLIENT\r\n 10\r\n" + std::string(800, 'Q') + "\r\n 5\r\n");
}

}  // namespace
}  // namespace kx
