// Programs killed at random moments while they write a database, then the
// repair: afterwards the main program loads every copy, and it holds every
// record stored before the kill, once.
//
// Each scenario is a program run cut into steps with their effect on the
// set of live records. A trial kills the run after a random delay, repairs
// the copy and compares its live records with the state after the steps
// acknowledged before the kill, or, when one step was under way, with the
// state after that step too. Another program joins by adding a scenario to
// the table: its starting database, its run in the child, its steps (a
// whole import, say, is one step whose effect is the imported records) and
// how its inputs are counted (TypedLines for a line program).
//
// KX_CRASH_RUNS sets the trials per scenario (a few by default; thousands
// for a long run) and KX_CRASH_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/record_file.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "sort/kx_sort.h"
#include "testing/crash_harness.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

constexpr char kDb[] = "A:CLIENTS";

const Layout& Clients() {
  static const Layout layout = MakeLayout({{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}});
  return layout;
}

// Live records by key field, each as its stored bytes.
using Live = std::map<std::string, std::string>;

std::string Record(const std::string& name, const std::string& city) {
  return JoinRecord(Clients(), {name, city, name.substr(1)});
}

struct Step {
  std::string input;  // script notation
  std::function<void(Live&)> effect;
};

struct Scenario {
  const char* name;
  Live start;
  std::vector<Step> steps;
  // Runs the program in the child, reading `script` and reporting to fd
  // (RunReporting for a program of the screen consoles, RunLinesReporting
  // for a line program).
  std::function<void(HeadlessMachine&, const std::string& script, int fd)> run;
  // The inputs a step's script takes: ScriptKeys, or TypedLines for a line
  // program.
  std::function<int(std::string_view)> units = ScriptKeys;
};

// A database of twelve clients N0001 to N0012 in record order.
Live TwelveClients() {
  Live live;
  for (int i = 1; i <= 12; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%04d", i);
    live[name] = Record(name, std::string("C") + (name + 1));
  }
  return live;
}

// Eight records of a fixed-length text file, which the import puts in
// place of every record of the database.
Live ImportedClients() {
  Live live;
  for (int i = 1; i <= 8; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "I%04d", i);
    live[name] = Record(name, std::string("IMP") + (name + 1));
  }
  return live;
}

void WriteClients(HeadlessMachine& m, const Live& live) {
  std::string text;
  for (const auto& [name, record] : ImportedClients()) text += record.substr(0, record.size() - 1) + "\r\n";
  m.WriteFile("A:NEW.TXT", text);
  std::vector<std::vector<std::string>> records;
  for (const auto& [name, record] : live) records.push_back(SplitRecord(Clients(), record));
  WriteSampleDatabase(m, kDb, Clients().fields, records);
}

// The main program's steps, each ending with the key that stores. A step
// after another first leaves the previous command with Enter. The keys
// after a search wait for it to end (a key typed during a search is taken
// for the user's and dropped).
std::vector<Step> BaseSteps() {
  std::vector<Step> steps;
  auto add = [&](const std::string& name) {
    steps.push_back({"ADD{ENTER}" + name + "{ENTER}A" + name.substr(1) + "{ENTER}" + name.substr(1) + "{ENTER}Y{ENTER}",
                     [name](Live& live) { live[name] = Record(name, "A" + name.substr(1)); }});
  };
  auto modify = [&](const std::string& name) {
    steps.push_back({"MOD{ENTER}" + name + "{ENTER}{WAIT}CITY{ENTER}M" + name.substr(1) + "{ENTER}{ENTER}",
                     [name](Live& live) { live[name] = Record(name, "M" + name.substr(1)); }});
  };
  auto remove = [&](const std::string& name) {
    steps.push_back({"DEL{ENTER}" + name + "{ENTER}{WAIT}DELETE{ENTER}", [name](Live& live) { live.erase(name); }});
  };
  remove("N0003");
  remove("N0007");
  add("N0101");  // into the slot of N0003
  add("N0102");  // into the slot of N0007
  add("N0103");  // at the end
  modify("N0005");
  add("N0104");
  add("N0105");
  modify("N0012");  // the last data record but three
  remove("N0010");
  add("N0106");  // into the slot of N0010
  modify("N0101");
  add("N0107");
  remove("N0104");
  add("N0108");
  modify("N0108");
  for (size_t i = 1; i < steps.size(); ++i) steps[i].input = "{ENTER}" + steps[i].input;
  steps.front().input = "a{ENTER}clients{ENTER}" + steps.front().input;
  return steps;
}

ChainContext SortContext() { return HandedContext(kDb, Clients().fields, 12, "", HandOverMark::kPlain); }

std::vector<Scenario> Scenarios() {
  return {
      {"the main program adding, changing and deleting", TwelveClients(), BaseSteps(),
       [](HeadlessMachine& m, const std::string& script, int fd) {
         RunReporting(m, RunKxBase, ChainContext{}, script, fd);
       }},
      // One step: the whole sort, which changes no record.
      {"the sort", TwelveClients(), {{"CITY{ENTER}D{ENTER}NAME{ENTER}A{ENTER}{ENTER}A{ENTER}Q{ENTER}", nullptr}},
       [](HeadlessMachine& m, const std::string& script, int fd) {
         RunReporting(m, RunKxSort, SortContext(), script, fd);
       }},
      // One step: the whole import of a text file, which replaces every record.
      {"the import", TwelveClients(), {{"A\nNEW.TXT\nA\nCLIENTS\n2\n", [](Live& live) { live = ImportedClients(); }}},
       [](HeadlessMachine& m, const std::string& script, int fd) { RunLinesReporting(m, KxImpor, script, fd); },
       TypedLines},
  };
}

std::string Script(const Scenario& s) {
  std::string script;
  for (const Step& step : s.steps) script += step.input;
  return script;
}

std::vector<int> StepUnits(const Scenario& s) {
  std::vector<int> units;
  for (const Step& step : s.steps) units.push_back(s.units(step.input));
  return units;
}

Live After(const Scenario& s, int steps) {
  Live live = s.start;
  for (int i = 0; i < steps; ++i) {
    if (s.steps[static_cast<size_t>(i)].effect) s.steps[static_cast<size_t>(i)].effect(live);
  }
  return live;
}

std::vector<std::string> Sorted(const Live& live) {
  std::vector<std::string> records;
  for (const auto& [name, record] : live) records.push_back(record);
  std::sort(records.begin(), records.end());
  return records;
}

// The live records of the database as the main program reaches them: every
// entry of the index up to its end that is not deleted, and its data record.
std::vector<std::string> LiveRecords(HeadlessMachine& m) {
  RecordFile index, data;
  index.Open(m.drives, kDb, ".INX", static_cast<size_t>(Clients().entry_size), ScrambleKey{});
  data.Open(m.drives, kDb, ".DTA", static_cast<size_t>(Clients().record_size()), ScrambleKey{});
  const int n = CountRecords(index);
  std::vector<std::string> records;
  for (int p = 1; p <= n; ++p) {
    const std::string entry = index.Read(p);
    if (!IsDeletedEntry(entry)) records.push_back(data.Read(EntryRecordNumber(entry)));
  }
  std::sort(records.begin(), records.end());
  return records;
}

int Runs() {
  const char* runs = std::getenv("KX_CRASH_RUNS");
  return runs && *runs ? std::max(1, std::atoi(runs)) : 12;
}

TEST(CrashRepair, EachScenarioRunsThroughWhenUndisturbed) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    HeadlessMachine m;
    WriteClients(m, s.start);
    const CrashOutcome outcome = RunAndKill([&](int fd) { s.run(m, Script(s), fd); }, StepUnits(s),
                                            std::chrono::seconds(20));
    EXPECT_FALSE(outcome.killed);
    EXPECT_EQ(outcome.acknowledged, static_cast<int>(s.steps.size()));
    EXPECT_EQ(LiveRecords(m), Sorted(After(s, static_cast<int>(s.steps.size()))));
  }
}

TEST(CrashRepair, EveryAcknowledgedRecordSurvivesAKillAndTheRepair) {
  const char* seed_text = std::getenv("KX_CRASH_SEED");
  const unsigned seed = seed_text && *seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10))
                                                : std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("KX_CRASH_SEED=" + std::to_string(seed));
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    const std::string script = Script(s);
    const std::vector<int> units = StepUnits(s);
    // The kills spread over a run's usual length: the middle of three
    // timings (a flush to the device can take long once).
    std::vector<std::chrono::microseconds> timings;
    for (int i = 0; i < 3; ++i) {
      HeadlessMachine m;
      WriteClients(m, s.start);
      timings.push_back(TimeRun([&](int fd) { s.run(m, script, fd); }));
    }
    std::sort(timings.begin(), timings.end());
    const std::chrono::microseconds whole = timings[1];
    std::uniform_int_distribution<long> delay(0, whole.count());
    int killed = 0, mid_step = 0;
    for (int trial = 0; trial < Runs(); ++trial) {
      HeadlessMachine m;
      WriteClients(m, s.start);
      const long us = delay(random);
      SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " + std::to_string(us) + " us");
      const CrashOutcome outcome =
          RunAndKill([&](int fd) { s.run(m, script, fd); }, units, std::chrono::microseconds(us));
      if (outcome.killed) ++killed;
      if (outcome.in_flight) ++mid_step;

      ASSERT_EQ(m.RunLines(KxFix, "A\nCLIENTS\n"), 0) << m.line_console.transcript();
      const std::vector<std::string> records = LiveRecords(m);
      const std::vector<std::string> before = Sorted(After(s, outcome.acknowledged));
      if (outcome.in_flight) {
        const std::vector<std::string> after = Sorted(After(s, outcome.acknowledged + 1));
        EXPECT_TRUE(records == before || records == after)
            << outcome.acknowledged << " steps acknowledged, the next under way";
      } else {
        EXPECT_EQ(records, before) << outcome.acknowledged << " steps acknowledged";
      }

      // The main program loads the repaired copy and counts its entries.
      RecordFile index;
      index.Open(m.drives, kDb, ".INX", static_cast<size_t>(Clients().entry_size), ScrambleKey{});
      const int n = CountRecords(index);
      index.Close();
      m.Run(RunKxBase, "a{ENTER}clients{ENTER}");
      EXPECT_EQ(m.console.RowText(1), "A:CLIENTS:" + InlineNumber(n) + "Records");
      EXPECT_EQ(m.console.RowText(25), "Your Command:");
    }
    std::cout << s.name << ": " << Runs() << " trials over runs of " << whole.count() << " us, " << killed
              << " killed before the end, " << mid_step << " of them after a step's last key\n";
  }
}

}  // namespace
}  // namespace kx
