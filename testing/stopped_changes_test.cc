// Changes of databases stopped at any moment: at each write or rename in
// turn by a stopping signal (the run's clean-up runs) and as SIGKILL or a
// power cut would stop them (nothing of the run runs; the next program that
// opens a database finishes or drops the change), and by real signals sent
// to real processes at random moments. Every database involved then holds,
// record for record and in order, what it held before or what it holds
// after, all of them together, and no temporary file is left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/kx_base.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "import/kx_impor.h"
#include "platform/files/database_lock.h"
#include "platform/files/fault_injection.h"
#include "platform/run_cleanup.h"
#include "print/kx_print.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef> kClientFields = {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}};

std::vector<std::vector<std::string>> Records(int count, const std::string& prefix) {
  std::vector<std::vector<std::string>> records;
  for (int r = 1; r <= count; ++r) {
    records.push_back({prefix + std::to_string(r), "CITY" + std::to_string(r % 7), std::to_string(10000 + r)});
  }
  return records;
}

// What a database holds as its programs see it: its header's fields, its
// records through the index in order, its data records up to the end
// marker in order (a clone is seen through its data until it is sorted),
// and its smart keys. "none" when it has no header.
std::string Holds(const HeadlessMachine& m, const std::string& db, const std::string& code = "") {
  if (!m.FileExists(db + ".HDR")) return "none";
  const ScrambleKey key = DeriveKey(code);
  HeaderReadResult header = ReadHeader(m.drives, db, key);
  if (header.status != HeaderStatus::kOk) return "header unreadable";
  std::string out = "fields";
  for (const FieldDef& f : header.fields) out += " " + f.name + "/" + std::to_string(f.length);
  const Layout layout = MakeLayout(header.fields);
  const size_t record_size = static_cast<size_t>(layout.record_size());
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  const std::string data = m.FileExists(db + ".DTA") ? m.ReadFile(db + ".DTA") : "";
  const std::string index = m.FileExists(db + ".INX") ? m.ReadFile(db + ".INX") : "";
  auto record = [&](size_t r) {
    const size_t at = (r - 1) * record_size;
    if (r < 1 || at + record_size > data.size()) return std::string("(beyond the data)");
    std::string plain = data.substr(at, record_size);
    Unscramble(plain, static_cast<uint16_t>(r), key);
    return plain;
  };
  out += "\nby the index:";
  for (size_t p = 1; p * entry_size <= index.size(); ++p) {
    std::string entry = index.substr((p - 1) * entry_size, entry_size);
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (entry[0] == '\\') break;
    if (entry[0] == '/') continue;
    out += "\n  " + record(static_cast<size_t>(EntryRecordNumber(entry)));
  }
  out += "\nby the data:";
  for (size_t r = 1; r * record_size <= data.size(); ++r) {
    const std::string plain = record(r);
    if (plain[0] == '\\') break;
    out += "\n  " + plain;
  }
  out += "\nkeys: " + (m.FileExists(db + ".KEY") ? m.ReadFile(db + ".KEY") : std::string("none"));
  return out;
}

std::vector<std::string> HoldsAll(const HeadlessMachine& m, const std::vector<std::string>& dbs) {
  std::vector<std::string> all;
  for (const std::string& db : dbs) all.push_back(Holds(m, db));
  return all;
}

// Temporary files and commit records on any drive.
std::vector<std::string> LeftOver(const HeadlessMachine& m) {
  std::vector<std::string> left;
  for (const auto& [path, bytes] : m.DriveFiles()) {
    if (path.find('~') != std::string::npos || path.ends_with(".CMT")) left.push_back(path);
  }
  return left;
}

// What the next program to touch each database does: opens it (a left
// commit record is finished first) or, when it has no header, claims its
// name as a copy onto it would.
void OpenNext(const HeadlessMachine& m, const std::vector<std::string>& dbs) {
  for (const std::string& db : dbs) {
    DatabaseLocks locks;
    if (m.FileExists(db + ".HDR")) {
      const OpenedDatabase opened = OpenDatabase(m.drives, locks, db, LockMode::kExclusive, nullptr);
      // Gone when the change it finished took it away (a rename, a delete).
      const bool taken_away = opened.refusal == OpenRefusal::kMissing && !m.FileExists(db + ".HDR");
      EXPECT_TRUE(opened.ok() || taken_away) << db << ": " << RefusalMessage(opened);
    } else {
      const OpenedDatabase claimed = ClaimDatabase(m.drives, locks, db);
      EXPECT_TRUE(claimed.ok()) << db << ": " << RefusalMessage(claimed);
    }
  }
}

struct Change {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  std::function<void(HeadlessMachine&)> run;
  std::vector<std::string> databases;
};

void Clients(HeadlessMachine& m) {
  WriteSampleDatabase(m, "A:CLIENTS", kClientFields, Records(40, "CLI"));
  m.WriteFile("A:CLIENTS.KEY", "\"ADD/\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

// An old database of the target's name, of another layout and with smart
// keys of its own: a mix would show as a header of one over data of the
// other.
void ClientsAndOldBackup(HeadlessMachine& m) {
  Clients(m);
  WriteSampleDatabase(m, "B:BACKUP", {{"TOWN", 8}}, {{"LIMA"}, {"OSLO"}, {"ROME"}});
  m.WriteFile("B:BACKUP.KEY", "\"DIS\"\r\n");
}

void RunUtilJob(HeadlessMachine& m, const std::vector<std::string>& args) { m.RunJob(KxUtilJob, args); }

std::vector<Change> Changes() {
  return {
      {"copy onto a new name", Clients,
       [](HeadlessMachine& m) { RunUtilJob(m, {"copy", "A:CLIENTS", "B:BACKUP"}); }, {"A:CLIENTS", "B:BACKUP"}},
      {"copy onto an existing database", ClientsAndOldBackup,
       [](HeadlessMachine& m) { RunUtilJob(m, {"copy", "A:CLIENTS", "B:BACKUP", "--replace"}); },
       {"A:CLIENTS", "B:BACKUP"}},
      {"rename", Clients, [](HeadlessMachine& m) { RunUtilJob(m, {"rename", "A:CLIENTS", "A:NEWNAME"}); },
       {"A:CLIENTS", "A:NEWNAME"}},
      {"delete", Clients, [](HeadlessMachine& m) { RunUtilJob(m, {"delete", "A:CLIENTS"}); }, {"A:CLIENTS"}},
      {"merge",
       [](HeadlessMachine& m) {
         Clients(m);
         WriteSampleDatabase(m, "B:MORE", kClientFields, Records(30, "MOR"));
       },
       [](HeadlessMachine& m) { RunUtilJob(m, {"merge", "A:CLIENTS", "B:MORE"}); }, {"A:CLIENTS", "B:MORE"}},
      {"import",
       [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("B:NAMES.WS", "\"GREEN\",\"DALLAS\",75201\r\n\"KING\",,44301\r\n");
       },
       [](HeadlessMachine& m) { m.RunLines(KxImpor, "B\nNAMES.WS\nA\nCLIENTS\n1\n"); }, {"A:CLIENTS"}},
      {"clone over a database of that name",
       [](HeadlessMachine& m) {
         ClientsAndOldBackup(m);
         WriteSampleDatabase(m, "A:TOWNS", {{"TOWN", 8}}, {{"LIMA"}, {"OSLO"}});
         m.WriteFile("A:TOWNS.KEY", "\"DIS\"\r\n");
         m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
       },
       [](HeadlessMachine& m) {
         m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}}, "KX-BASE",
                    "a{ENTER}clients{ENTER}LIS{ENTER}CITIES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CI{ENTER}6{ENTER}{ENTER}"
                    "A{ENTER}TOWNS{ENTER}A{ENTER}");
       },
       {"A:CLIENTS", "A:TOWNS"}},
  };
}

TEST(StoppedChanges, AStopAtEveryStepLeavesEveryDatabaseAsBeforeOrAsAfter) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    std::vector<std::string> before, after;
    int ops = 0;
    {
      HeadlessMachine m;
      change.setup(m);
      before = HoldsAll(m, change.databases);
      ScopedFileFaults count(FaultPlan{.fail_at = 0});
      change.run(m);
      ops = FileOpsCounted();
      after = HoldsAll(m, change.databases);
      ASSERT_TRUE(LeftOver(m).empty());
    }
    ASSERT_NE(before, after) << "the change changed nothing";
    ASSERT_GT(ops, 3);
    int as_before = 0, as_after = 0;
    for (int n = 1; n <= ops; ++n) {
      for (FaultAction action : {FaultAction::kStopSignal, FaultAction::kKillOutright}) {
        const bool kill = action == FaultAction::kKillOutright;
        SCOPED_TRACE("stopped at operation " + std::to_string(n) + " of " + std::to_string(ops) +
                     (kill ? " as SIGKILL would" : " by SIGTERM"));
        HeadlessMachine m;
        change.setup(m);
        const ChildResult child = RunInChild([&] {
          InstallRunCleanup();
          ArmFileFaults(FaultPlan{.fail_at = n, .action = action});
          change.run(m);
          ::_exit(0);
        });
        EXPECT_EQ(child.exit_status, kill ? kKilledExitStatus : -1) << "the run was not stopped";
        if (kill) OpenNext(m, change.databases);
        const std::vector<std::string> now = HoldsAll(m, change.databases);
        EXPECT_TRUE(now == before || now == after) << [&] {
          std::string all;
          for (const std::string& held : now) all += held + "\n---\n";
          return all;
        }();
        as_before += now == before;
        as_after += now == after;
        const std::vector<std::string> left = LeftOver(m);
        EXPECT_TRUE(left.empty()) << left.front();
      }
    }
    // Both ends were met: stops before the commit and after it.
    EXPECT_GT(as_before, 0);
    EXPECT_GT(as_after, 0);
  }
}

// kx-util as cron would start it, on 4,000 records a side, sent SIGTERM or
// SIGKILL at a random moment of its run.
TEST(StoppedChanges, RealSignalsAtRandomMomentsLeaveEveryDatabaseAsBeforeOrAsAfter) {
  struct RealChange {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> databases;
  };
  const RealChange changes[] = {
      {"copy", {"copy", "A:CLIENTS", "B:BACKUP", "--replace"}, {"A:CLIENTS", "B:BACKUP"}},
      {"merge", {"merge", "A:CLIENTS", "B:MORE"}, {"A:CLIENTS", "B:MORE"}},
  };
  auto setup = [](HeadlessMachine& m) {
    WriteSampleDatabase(m, "A:CLIENTS", kClientFields, Records(4000, "CLI"));
    WriteSampleDatabase(m, "B:MORE", kClientFields, Records(4000, "MOR"));
    WriteSampleDatabase(m, "B:BACKUP", {{"TOWN", 8}}, std::vector<std::vector<std::string>>(4000, {"OLDTOWN"}));
  };
  constexpr int kRunsPerSignal = 12;
  std::mt19937 random(20261218);
  for (const RealChange& change : changes) {
    SCOPED_TRACE(change.what);
    std::vector<std::string> before, after;
    std::chrono::microseconds whole{0};
    {
      HeadlessMachine m;
      setup(m);
      before = HoldsAll(m, change.databases);
      const auto start = std::chrono::steady_clock::now();
      std::string output;
      const int status = FinishJobProcess(StartJobProcess("kx-util", m.root(), change.args, {}), &output);
      whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
      after = HoldsAll(m, change.databases);
    }
    ASSERT_NE(before, after);
    std::uniform_int_distribution<long> moment(0, whole.count() + whole.count() / 4);
    int as_before = 0, as_after = 0;
    for (int signal : {SIGTERM, SIGKILL}) {
      for (int run = 0; run < kRunsPerSignal; ++run) {
        const long at = moment(random);
        SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGKILL") + " after " + std::to_string(at) +
                     " microseconds (a whole run takes " + std::to_string(whole.count()) + ")");
        HeadlessMachine m;
        setup(m);
        const StartedJob job = StartJobProcess("kx-util", m.root(), change.args, {});
        ASSERT_GT(job.pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        ::kill(job.pid, signal);
        std::string output;
        const int status = FinishJobProcess(job, &output);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status << output;
        // A stopping signal leaves nothing for the next program to do.
        if (signal == SIGKILL) OpenNext(m, change.databases);
        const std::vector<std::string> now = HoldsAll(m, change.databases);
        EXPECT_TRUE(now == before || now == after);
        as_before += now == before;
        as_after += now == after;
        const std::vector<std::string> left = LeftOver(m);
        EXPECT_TRUE(left.empty()) << left.front();
      }
    }
    // Random moments that never stopped a run, or never let one finish,
    // would not show much (about half of them end on either side).
    EXPECT_GT(as_before, 0);
    EXPECT_GT(as_after, 0);
  }
}

}  // namespace
}  // namespace kx
