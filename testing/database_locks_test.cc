// Two programs on one database: each program takes the lock its work needs,
// and one that cannot have it says so, names the database and writes
// nothing. Another program is played by a lock table of its own on the same
// drives (a flock taken through one open of the lock file conflicts with one
// taken through another, in one process as across two).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "common/database/field_layout.h"
#include "export/kx_expor.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "platform/files/database_lock.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

constexpr char kInUse[] = "A:CLIENTS is in use by another program";

// Every file of drives A and B but the lock files, name to bytes.
std::map<std::string, std::string> Files(const HeadlessMachine& m) {
  std::map<std::string, std::string> files;
  for (char d : {'A', 'B'}) {
    for (const auto& e : std::filesystem::directory_iterator(m.DrivePath(d))) {
      if (e.path().extension() == ".LCK") continue;
      const std::string name = std::string(1, d) + ":" + e.path().filename().string();
      files[name] = m.ReadFile(name);
    }
  }
  return files;
}

// A:CLIENTS with five clients, B:SECOND a copy of it to merge, and a text
// file to import.
void TwoDatabases(HeadlessMachine& m) {
  MakeClients(m, FiveClients());
  for (const char* ext : {".HDR", ".DTA", ".INX"}) {
    m.WriteFile(std::string("B:SECOND") + ext, m.ReadFile(std::string("A:CLIENTS") + ext));
  }
  m.WriteFile("B:IN.TXT", "NEW            TOWN      12345\r\n");
}

// The context the main program hands over with A:CLIENTS loaded.
void HandedClients(HeadlessMachine& m) {
  m.context = HandedContext("A:CLIENTS", {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}}, 5);
}

std::string Screen(HeadlessMachine& m, const ProgramFunction& program, const std::string& script) {
  RunResult r = m.Run(program, script);
  return r.exit.error + "\n" + m.console.Dump();
}

std::string Lines(HeadlessMachine& m, const LineProgramFunction& program, const std::string& input,
                  int* status) {
  *status = m.RunLines(program, input);
  std::string out;
  for (const std::string& line : m.line_console.Lines()) out += line + "\n";
  return out;
}

std::string Util(HeadlessMachine& m, const std::string& script) {
  m.context.screen_width = 80;
  m.context.foreground = 7;
  return Screen(m, RunKxUtil, script);
}

struct Case {
  const char* what;
  std::vector<std::pair<const char*, LockMode>> held;  // by the other program
  std::function<std::string(HeadlessMachine&)> run;    // what the user was shown
  std::string told;                                     // a line of it
  bool writes_nothing = true;
};

TEST(DatabaseLocks, EachProgramTakesTheLockItsWorkNeeds) {
  const Case cases[] = {
      {"main program, the database being exported", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Screen(m, RunKxBase, "a{ENTER}clients{ENTER}"); }, kInUse},
      {"main program, the database being changed", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) {
         // Refused, it asks for the drive again.
         return Screen(m, RunKxBase, "a{ENTER}clients{ENTER}{ENTER}");
       }, "Which drive (A-H) for the Database:"},
      {"sort", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) {
         HandedClients(m);
         return Screen(m, RunKxSort, "");
       }, kInUse},
      {"report", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) {
         HandedClients(m);
         return Screen(m, RunKxPrint, "");
       }, kInUse},
      {"report while another program reads", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) {
         HandedClients(m);
         return Screen(m, RunKxPrint, "");
       }, "Field to List, or action:", false},
      {"import", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) {
         int status = 0;
         std::string out = Lines(m, KxImpor, "b\nin.txt\na\nclients\n2\n", &status);
         return out + "status " + std::to_string(status);
       }, std::string(kInUse) + "; nothing was imported.\nstatus 1"},
      {"repair", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) {
         int status = 0;
         std::string out = Lines(m, KxFix, "a\nclients\n", &status);
         return out + "status " + std::to_string(status);
       }, std::string(kInUse) + "; nothing was changed.\nstatus 1"},
      {"export", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) { return Screen(m, RunKxExpor, "A{ENTER}CLIENTS{ENTER}"); }, kInUse},
      {"export while another program reads", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Screen(m, RunKxExpor, "A{ENTER}CLIENTS{ENTER}"); }, "(M,V,D,T,C):"},
      {"copy from a database being changed", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) { return Util(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}"); }, kInUse},
      {"copy onto a database in use", {{"B:SECOND", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}SECOND{ENTER}Y{ENTER}"); },
       "B:SECOND is in use by another program"},
      {"copy from a database another program reads", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}"); },
       "Copy completed.", false},
      {"rename", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}"); }, kInUse},
      {"rename to a name in use", {{"A:NEWNAME", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}"); },
       "A:NEWNAME is in use by another program"},
      {"delete", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "3{ENTER}A{ENTER}CLIENTS{ENTER}"); }, kInUse},
      {"merge into a database in use", {{"A:CLIENTS", LockMode::kShared}},
       [](HeadlessMachine& m) { return Util(m, "5{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}SECOND{ENTER}"); }, kInUse},
      {"merge from a database being changed", {{"B:SECOND", LockMode::kExclusive}},
       [](HeadlessMachine& m) { return Util(m, "5{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}SECOND{ENTER}"); },
       "B:SECOND is in use by another program"},
      // The refusals by name come first.
      {"copy to itself", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) { return Util(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}A{ENTER}CLIENTS{ENTER}Y{ENTER}"); },
       "CAN'T COPY TO ITSELF"},
      {"merge into itself", {{"A:CLIENTS", LockMode::kExclusive}},
       [](HeadlessMachine& m) { return Util(m, "5{ENTER}A{ENTER}CLIENTS{ENTER}A{ENTER}CLIENTS{ENTER}"); },
       "CAN'T MERGE INTO ITSELF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    TwoDatabases(m);
    DatabaseLocks other;
    for (const auto& [db, mode] : c.held) ASSERT_EQ(other.Lock(m.drives, db, mode), LockResult::kHeld);
    const auto before = Files(m);
    const std::string shown = c.run(m);
    EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
    if (c.writes_nothing) {
      EXPECT_TRUE(Files(m) == before) << "files were written";
      EXPECT_EQ(shown.find("is in use") != std::string::npos, std::string(c.told).find("is in use") != std::string::npos)
          << shown;
    } else {
      EXPECT_EQ(shown.find("is in use"), std::string::npos) << shown;
    }
  }
}

// The main program holds the database it has open for as long as it has it;
// a second main program is refused and asks for the drive again.
TEST(DatabaseLocks, ASecondMainProgramIsRefusedWhileTheFirstHasTheDatabase) {
  HeadlessMachine m;
  MakeClients(m, FiveClients());
  ASSERT_TRUE(OpenClients(m, "").keys_ran_out);  // still at the command question

  HeadlessConsole console;
  CapturePrinter printer;
  FixedClock clock;
  DatabaseLocks locks;
  Platform second{console, m.drives, printer, clock, kMemoryBudget, locks};
  ChainContext context;
  console.Type("a{ENTER}clients{ENTER}");
  EXPECT_THROW(RunKxBase(second, context), KeysExhausted);
  EXPECT_NE(console.Dump().find(kInUse), std::string::npos) << console.Dump();
  EXPECT_EQ(locks.size(), 0u);

  // Once the first program has let it go, the second one loads it.
  EXPECT_FALSE(m.Run(RunKxBase, "a{ENTER}clients{ENTER}END{ENTER}Q{ENTER}").keys_ran_out);
  console.Type("{ENTER}a{ENTER}clients{ENTER}");
  EXPECT_THROW(RunKxBase(second, context), KeysExhausted);
  EXPECT_NE(console.Dump().find("A:CLIENTS: 5 Records"), std::string::npos) << console.Dump();
}

bool OtherCanTake(HeadlessMachine& m, const char* db, LockMode mode) {
  DatabaseLocks other;
  return other.Lock(m.drives, db, mode) == LockResult::kHeld;
}

// The lock travels with the chain: nobody slips in between the programs,
// the utilities program may work on the database it was handed, and the
// end of the chain lets it go.
TEST(DatabaseLocks, TheChainKeepsItsDatabaseFromProgramToProgram) {
  const std::map<std::string, ProgramFunction> programs = {
      {"KX-BASE", RunKxBase}, {"KX-SORT", RunKxSort}, {"KX-PRINT", RunKxPrint}, {"KX-UTIL", RunKxUtil}};
  {
    SCOPED_TRACE("sort");
    HeadlessMachine m;
    TwoDatabases(m);
    ASSERT_TRUE(m.RunChain(programs, "KX-BASE", "a{ENTER}clients{ENTER}SOR{ENTER}").keys_ran_out);
    EXPECT_EQ(m.last_program, "KX-SORT");
    EXPECT_FALSE(OtherCanTake(m, "A:CLIENTS", LockMode::kShared));
    // Sorted, back in the main program, and ended.
    ASSERT_TRUE(m.RunChain(programs, "KX-SORT", "CITY{ENTER}A{ENTER}{ENTER}A{ENTER}F{ENTER}").keys_ran_out);
    EXPECT_EQ(m.last_program, "KX-BASE");
    EXPECT_FALSE(OtherCanTake(m, "A:CLIENTS", LockMode::kShared));
    m.context = ChainContext{};
    EXPECT_FALSE(m.RunChain(programs, "KX-BASE", "a{ENTER}clients{ENTER}END{ENTER}Q{ENTER}").keys_ran_out);
    EXPECT_TRUE(OtherCanTake(m, "A:CLIENTS", LockMode::kExclusive));
  }
  {
    SCOPED_TRACE("rename the open database");
    HeadlessMachine m;
    TwoDatabases(m);
    m.RunChain(programs, "KX-BASE",
               "a{ENTER}clients{ENTER}EXP{ENTER}2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}{ENTER}6{ENTER}");
    const std::string shown = m.console.Dump();
    EXPECT_EQ(m.last_program, "KX-BASE");
    EXPECT_NE(shown.find("A:NEWNAME: 5 Records"), std::string::npos) << shown;
    // The lock went with the name; the lock files stay where they were.
    EXPECT_FALSE(OtherCanTake(m, "A:NEWNAME", LockMode::kShared));
    EXPECT_TRUE(OtherCanTake(m, "A:CLIENTS", LockMode::kExclusive));
    EXPECT_TRUE(std::filesystem::exists(m.DrivePath('A') / "CLIENTS.LCK"));
  }
  {
    SCOPED_TRACE("merge into the open database, then delete it");
    HeadlessMachine m;
    TwoDatabases(m);
    m.RunChain(programs, "KX-BASE",
               "a{ENTER}clients{ENTER}EXP{ENTER}5{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}SECOND{ENTER}{ENTER}"
               "3{ENTER}A{ENTER}CLIENTS{ENTER}");
    const std::string shown = m.console.Dump();
    EXPECT_EQ(shown.find("is in use"), std::string::npos) << shown;
    EXPECT_NE(shown.find("A:CLIENTS is DELETED"), std::string::npos) << shown;
    EXPECT_FALSE(m.FileExists("A:CLIENTS.HDR"));
  }
}

TEST(DatabaseLocks, APlantedLockFileIsOneMoreRefusalOfTheMainProgram) {
  HeadlessMachine m;
  MakeClients(m, FiveClients());
  ASSERT_EQ(::mkfifo((m.DrivePath('A') / "CLIENTS.LCK").c_str(), 0600), 0);
  const RunResult r = m.Run(RunKxBase, "a{ENTER}clients{ENTER}{ENTER}");
  // Said, and the database asked for again: the program goes on.
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(r.exit.error, "");
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:");
  EXPECT_EQ(m.locks.size(), 0u);
}

}  // namespace
}  // namespace kx
