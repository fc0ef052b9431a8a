// Two terminals on one database, each running real programs: the second
// program is refused while the first has the database, and every record the
// first one stored is there afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

constexpr char kInUse[] = "A:CLIENTS is in use by another program";

// Runs on the drives of a headless machine, which its destructor removes.
class TwoTerminals : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeClients(m_, FiveClients());
    m_.WriteFile("B:IN.TXT", "IMPORTED       NOWHERE   00000\r\n");
  }

  // kx-base with A:CLIENTS loaded, at its command question.
  void OpenClients(TerminalSession& term) {
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Database name:")) << term.Screen();
    term.Line("clients");
  }

  void Add(TerminalSession& term, const std::string& name, const std::string& city, const std::string& zip) {
    term.Line("ADD");
    for (const std::string& value : {name, city, zip}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      term.Line(value);
    }
    ASSERT_TRUE(term.WaitFor("Y")) << term.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    term.Line("Y");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.Keys("Escape");
  }

  void Quit(TerminalSession& term) {
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    term.Line("END");
    ASSERT_TRUE(term.WaitFor("(Q,C,R):")) << term.Screen();
    term.Line("Q");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  }

  // What the main program shows of A:CLIENTS now, run headless on the drives.
  std::string Loaded(const std::string& script = "") {
    HeadlessMachine& m = m_;
    m.console.Type("a{ENTER}clients{ENTER}" + script);
    try {
      m.context = ChainContext{};
      RunKxBase(m.platform, m.context);
    } catch (const KeysExhausted&) {
    }
    m.locks.ReleaseAll();
    return m.console.Dump();
  }

  // True when a live record of that name is in the data file and an index
  // entry of that name leads to it.
  bool Stored(const std::string& name) {
    const std::string record = ClientRecord(name, "", "").substr(0, 15);
    const std::string data = m_.ReadFile("A:CLIENTS.DTA");
    const std::string index = m_.ReadFile("A:CLIENTS.INX");
    for (size_t p = 0; p + 10 <= index.size(); p += 10) {
      const std::string entry = index.substr(p, 10);
      if (entry[0] == '\\') break;
      if (entry[0] == '/') continue;
      const int r = std::atoi(entry.substr(6, 4).c_str());
      const size_t at = static_cast<size_t>(r - 1) * 31;
      if (r >= 1 && at + 31 <= data.size() && data.compare(at, 15, record) == 0) return true;
    }
    return false;
  }

  HeadlessMachine m_;
};

TEST_F(TwoTerminals, AnImportIsRefusedWhileTheMainProgramHasTheDatabase) {
  TerminalSession base(m_.root(), Program("kx-base").string());
  OpenClients(base);
  ASSERT_TRUE(base.WaitFor("A:CLIENTS: 5 Records")) << base.Screen();
  {
    TerminalSession import(m_.root(), Program("kx-impor").string());
    ASSERT_TRUE(import.started());
    for (const char* answer : {"b", "in.txt", "a", "clients"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      import.Line(answer);
    }
    EXPECT_TRUE(import.WaitFor(std::string(kInUse) + "; nothing was imported.")) << import.Screen();
    EXPECT_TRUE(import.WaitFor("KX-ENDED")) << import.Screen();
  }
  // The main program goes on adding to the database it has open.
  Add(base, "GREEN", "DALLAS", "75201");
  ASSERT_TRUE(base.WaitFor("A:CLIENTS: 6 Records")) << base.Screen();
  Quit(base);
  const std::string shown = Loaded();
  EXPECT_NE(shown.find("A:CLIENTS: 6 Records"), std::string::npos) << shown;
  EXPECT_TRUE(Stored("GREEN"));
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA").find("IMPORTED"), std::string::npos);
}

TEST_F(TwoTerminals, ASecondMainProgramWaitsForTheFirst) {
  TerminalSession first(m_.root(), Program("kx-base").string());
  TerminalSession second(m_.root(), Program("kx-base").string());
  OpenClients(first);
  ASSERT_TRUE(first.WaitFor("A:CLIENTS: 5 Records")) << first.Screen();
  Add(first, "GREEN", "DALLAS", "75201");
  ASSERT_TRUE(first.WaitFor("A:CLIENTS: 6 Records")) << first.Screen();

  OpenClients(second);
  EXPECT_TRUE(second.WaitFor(kInUse)) << second.Screen();
  second.Keys("Enter");
  EXPECT_TRUE(second.WaitFor("Which drive (A-H) for the Database:")) << second.Screen();

  Quit(first);
  // Now the second has it, with the first one's record, and adds its own.
  OpenClients(second);
  ASSERT_TRUE(second.WaitFor("A:CLIENTS: 6 Records")) << second.Screen();
  Add(second, "WHITE", "ELPASO", "79901");
  ASSERT_TRUE(second.WaitFor("A:CLIENTS: 7 Records")) << second.Screen();
  Quit(second);
  const std::string shown = Loaded();
  EXPECT_NE(shown.find("A:CLIENTS: 7 Records"), std::string::npos) << shown;
  EXPECT_TRUE(Stored("GREEN"));
  EXPECT_TRUE(Stored("WHITE"));
}

// The sort runs as a program of its own, started in place of the main
// program: the lock crosses that start, so no DEL can come between.
TEST_F(TwoTerminals, NoDeleteDuringASort) {
  TerminalSession sorting(m_.root(), Program("kx-base").string());
  TerminalSession deleting(m_.root(), Program("kx-base").string());
  OpenClients(sorting);
  ASSERT_TRUE(sorting.WaitFor("Your Command:")) << sorting.Screen();
  sorting.Line("SOR");
  ASSERT_TRUE(sorting.WaitFor("SORT FIELD # 1:")) << sorting.Screen();

  OpenClients(deleting);
  EXPECT_TRUE(deleting.WaitFor(kInUse)) << deleting.Screen();
  deleting.Keys("Enter");

  for (const char* answer : {"CITY", "A", "", "A"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sorting.Line(answer);
  }
  ASSERT_TRUE(sorting.WaitFor("F,L,Q:")) << sorting.Screen();
  sorting.Line("Q");
  ASSERT_TRUE(sorting.WaitFor("KX-ENDED")) << sorting.Screen();

  // Sorted by city, the first record is BROWN of AUSTIN: the one deleted.
  OpenClients(deleting);
  ASSERT_TRUE(deleting.WaitFor("A:CLIENTS: 5 Records")) << deleting.Screen();
  deleting.Line("DEL");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  deleting.Line("#1");
  ASSERT_TRUE(deleting.WaitFor("AUSTIN")) << deleting.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  deleting.Line("DELETE");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  deleting.Keys("Escape");
  Quit(deleting);

  EXPECT_FALSE(Stored("BROWN"));
  for (const char* name : {"SMITH", "JONES", "MILLER", "DAVIS"}) EXPECT_TRUE(Stored(name)) << name;
}

}  // namespace
}  // namespace kx
