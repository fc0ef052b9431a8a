#include <gtest/gtest.h>

#include "base/record_test_fixture.h"

namespace kx {
namespace {

// Index order: 1 SMITH, 2 GOLDSMITH, 3 SMITHERS, 4 SNYDER, 5 SMYTHE,
// 6 (deleted, CITY entry characters BO), 7 smithson.
std::vector<Client> Names() {
  std::vector<Client> clients = {{"SMITH", "BOSTON", "02134"},    {"GOLDSMITH", "DENVER", "80201"},
                                 {"SMITHERS", "boston", "02135"}, {"SNYDER", "AUSTIN", "73301"},
                                 {"SMYTHE", "Boston", "02136"},   {"JONES", "BOSTON", "02137", 0, true},
                                 {"smithson", "DALLAS", "75201"}};
  return clients;
}

// The FIN command on `field` with the answer `look_for`, pressing Enter at
// each match: the positions found, in order, and the message that ends the
// search.
void ExpectFinds(const std::string& field, const std::string& look_for, const std::vector<int>& positions,
                 const std::string& message) {
  SCOPED_TRACE(field + "=" + look_for);
  std::string script = "FIN{ENTER}" + field + "{ENTER}" + look_for + "{ENTER}";
  for (size_t k = 0; k <= positions.size(); ++k) {
    auto m = ClientsAfter(Names(), script);
    if (k < positions.size()) {
      EXPECT_EQ(m->console.RowText(1).substr(0, 11), "RECORD # " + std::to_string(positions[k]) + " ") << "match " << k;
      EXPECT_EQ(m->console.RowText(25), "'S' to Stop, or Press [ENTER]:");
    } else {
      EXPECT_EQ(m->console.RowText(25), message + " Press [ENTER]:");
    }
    script += "{WAIT}{ENTER}";  // typed at the question, not while the index is walked
  }
}

TEST(Find, PrefixScanAndSound) {
  ExpectFinds("NAME", "SMI", {1, 3, 7}, "NAME=SMI not found.");
  ExpectFinds("NAME", "smi", {1, 3, 7}, "NAME=SMI not found.");
  ExpectFinds("NAME", ">SMI", {1, 2, 3, 7}, "NAME=SMI not found.");
  // Every name whose first five letters code as S530, SNYDER included.
  ExpectFinds("NAME", "?SMYTH", {1, 3, 4, 5, 7}, "NAME=SMYTH not found.");
  // The first two letters coded: SM and SN both give S500.
  ExpectFinds("NAME", "?sm", {1, 3, 4, 5, 7}, "NAME=SM not found.");
  ExpectFinds("NAME", "?GOLDSMYTH", {2}, "NAME=GOLDSMYTH not found.");
  // The deleted record passes the CITY pre-test but its slashes never match.
  ExpectFinds("CI", "BOSTON", {1, 3, 5}, "CITY=BOSTON not found.");
  ExpectFinds("ZIP", "0213", {1, 3, 5}, "ZIP=0213 not found.");
  ExpectFinds("ZIP", "9", {}, "ZIP=9 not found.");
}

TEST(Find, TheSearchScreens) {
  struct Case {
    const char* typed;  // after FIN
    int row;
    std::string text;
  };
  const Case cases[] = {
      {"", 3, "NAME"},
      {"", 5, "ZIP"},
      {"", 25, "FIELD TO SEARCH:"},
      {"", 1, std::string(75, ' ') + "FIN"},
      {"CITIES{ENTER}", 25, "FIELD UNKNOWN. Press [ENTER]:"},
      {"CITIES{ENTER}{ENTER}", 25, "FIELD TO SEARCH:"},
      {"ZI{ENTER}", 5, "ZIP         \x11"},
      {"ZI{ENTER}", 24, ">xxx(scan full field)  ?xxx(soundex)"},
      {"ZI{ENTER}", 25, "Look for:"},
      {"NAME{ENTER}smi{ENTER}", 1, "RECORD # 1" + std::string(65, ' ') + "FIN"},
      {"NAME{ENTER}smi{ENTER}", 3, "NAME         SMITH"},
      // S stops the search; the labels and the field question come back.
      {"NAME{ENTER}smi{ENTER}{WAIT}s{ENTER}", 25, "FIELD TO SEARCH:"},
      {"NAME{ENTER}smi{ENTER}{WAIT}s{ENTER}", 3, "NAME"},
      {"NAME{ENTER}smi{ENTER}{WAIT}s{ENTER}{ENTER}", 25, "Your Command:"},
      // Escape while the index is walked ends the search as not found.
      {"NAME{ENTER}smi{ENTER}{ESC}{WAIT}", 25, "NAME=SMI not found. Press [ENTER]:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto m = ClientsAfter(Names(), std::string("FIN{ENTER}") + c.typed);
    EXPECT_EQ(m->console.RowText(c.row), c.text);
  }
  // The answer field of "Look for:" is as wide as the field searched.
  auto m = ClientsAfter(Names(), "FIN{ENTER}ZIP{ENTER}");
  EXPECT_EQ(m->console.CellAt(25, 10).attr, 0x70);
  EXPECT_EQ(m->console.CellAt(25, 14).attr, 0x70);
  EXPECT_EQ(m->console.CellAt(25, 15).attr, 0x07);
}

TEST(Find, ShowsWhatItIsFindingWhileItWalks) {
  struct Case {
    const char* look_for;
    const char* finding;
  };
  const Case cases[] = {{"smi", "FINding NAME=SMI"}, {">mit", "FINding NAME=>MIT"}, {"?smyth", "FINding NAME=?SMYTH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look_for);
    HeadlessMachine m;
    MakeClients(m, Names());
    SearchWatchingConsole console;
    console.Type(std::string("a{ENTER}clients{ENTER}FIN{ENTER}NAME{ENTER}") + c.look_for + "{ENTER}");
    Platform platform{console, m.drives, m.printer, m.clock};
    ChainContext context;
    EXPECT_THROW(RunKxBase(platform, context), KeysExhausted);
    EXPECT_EQ(console.row24, "Press [Esc] to abort.");
    EXPECT_EQ(console.row25, c.finding);
  }
}

// Every candidate is read into the record in memory, so when a search runs
// out the quick label prints the last record read, a candidate that did not
// match included; a search with no candidate leaves the record in memory.
TEST(Find, TheRecordInMemoryIsTheLastCandidateRead) {
  struct Case {
    const char* what;
    std::string script;
    std::string first_label_line;
  } cases[] = {
      {"the deleted record after the last match", "FIN{ENTER}CITY{ENTER}BOSTON{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}",
       std::string(15, '/') + " " + std::string(10, '/')},
      {"no candidate matched", "FIN{ENTER}NAME{ENTER}SMYTHX{ENTER}", "smithson DALLAS "},
      {"no candidate at all", "DIS{ENTER}#2{ENTER}{ENTER}FIN{ENTER}ZIP{ENTER}9{ENTER}", "GOLDSMITH DENVER "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ClientsAfter(Names(), c.script + "{WAIT}{F12}");
    EXPECT_NE(m->console.RowText(25).find("not found."), std::string::npos) << m->console.RowText(25);
    const std::string printed = m->printer.output();
    EXPECT_EQ(printed.substr(0, printed.find("\r\n")), c.first_label_line);
  }
}

TEST(Find, TheLastMatchBecomesTheCurrentRecord) {
  auto m = ClientsAfter(Names(), "FIN{ENTER}NAME{ENTER}smi{ENTER}{WAIT}{ENTER}{WAIT}S{ENTER}{ENTER}DIS{ENTER}*{ENTER}");
  EXPECT_EQ(m->console.RowText(1).substr(0, 11), "RECORD # 3 ");
  // A search that finds nothing leaves it where it was.
  m = ClientsAfter(Names(),
                   "FIN{ENTER}NAME{ENTER}smi{ENTER}{WAIT}{ENTER}{WAIT}S{ENTER}NAME{ENTER}X{ENTER}{WAIT}{ENTER}{ENTER}"
                   "DIS{ENTER}*{ENTER}");
  EXPECT_EQ(m->console.RowText(1).substr(0, 11), "RECORD # 3 ");
}

}  // namespace
}  // namespace kx
