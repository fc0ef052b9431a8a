// Every program's jobs from the command line, against the dialogues: the
// same work done through a dialogue and through a job leaves the same files,
// byte for byte; and every refusal of a job has its exit status and its one
// line on standard error, and changes no byte of any file.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/job.h"
#include "fix/kx_fix.h"
#include "platform/database_lock.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kClientFields = {{"NAME", 15}, {"CITY", 10}, {"AMOUNT#", 8}};
const std::vector<std::vector<std::string>> kClients = {
    {"ADAMS", "BOSTON", "12.50"}, {"BROWN", "AUSTIN", "7"}, {"CLARK", "BOSTON", "100.25"},
    {"DAVIS", "DENVER", "3"},     {"EVANS", "AUSTIN", "40"},
};

void Clients(HeadlessMachine& m) { WriteSampleDatabase(m, "A:CLIENTS", kClientFields, kClients); }

// A:CLIENTS with a stray "\" that hides the records behind it, and no end
// marker: work for the repair.
void DamagedClients(HeadlessMachine& m) {
  Clients(m);
  std::string data = m.ReadFile("A:CLIENTS.DTA");
  const size_t record_size = 15 + 10 + 8 + 1;
  data[2 * record_size] = '\\';
  data.resize(5 * record_size);
  m.WriteFile("A:CLIENTS.DTA", data);
}

struct SameWork {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  std::function<void(HeadlessMachine&)> dialogue;
  JobFunction job;
  std::vector<std::string> args;
};

TEST(Jobs, DialogueAndJobLeaveTheSameFiles) {
  const SameWork cases[] = {
      {"repair", DamagedClients, [](HeadlessMachine& m) { EXPECT_EQ(m.RunLines(KxFix, "A\nCLIENTS\n"), 0); },
       KxFixJob, {"A:CLIENTS"}},
  };
  for (const SameWork& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine by_dialogue, by_job;
    c.setup(by_dialogue);
    c.setup(by_job);
    const auto before = by_job.DriveFiles();
    c.dialogue(by_dialogue);
    const JobResult job = by_job.RunJob(c.job, c.args);
    EXPECT_EQ(job.status, kJobDone) << job.err;
    EXPECT_EQ(job.out, "");
    const auto after = by_job.DriveFiles();
    EXPECT_NE(after, before) << "the job changed nothing";
    EXPECT_EQ(after, by_dialogue.DriveFiles());
  }
}

struct Refusal {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  JobFunction job;
  std::function<std::vector<std::string>(HeadlessMachine&)> args;
  int status;
  std::string says;  // a part of the one line on standard error
};

std::function<std::vector<std::string>(HeadlessMachine&)> Args(std::vector<std::string> args) {
  return [args](HeadlessMachine&) { return args; };
}

void ProtectedClients(HeadlessMachine& m) { WriteSampleDatabase(m, "A:SAFE!", kClientFields, kClients, "KX"); }

// Another program holds A:CLIENTS as a writer for as long as the machine
// lives.
void ClientsInUse(HeadlessMachine& m) {
  Clients(m);
  static DatabaseLocks other;
  other.ReleaseAll();
  ASSERT_TRUE(other.Lock(m.drives, "A:CLIENTS", LockMode::kExclusive));
}

void DamagedHeader(HeadlessMachine& m) {
  Clients(m);
  m.WriteFile("A:CLIENTS.HDR", "");
}

TEST(Jobs, EveryRefusalHasItsStatusAndChangesNothing) {
  const Refusal cases[] = {
      {"repair: no database named", Clients, KxFixJob, Args({}), kJobUsage, "which database?"},
      {"repair: two databases", Clients, KxFixJob, Args({"A:CLIENTS", "A:OTHER"}), kJobUsage, "one database"},
      {"repair: an unknown option", Clients, KxFixJob, Args({"A:CLIENTS", "--fast"}), kJobUsage,
       "argument not understood: '--fast'"},
      {"repair: missing", Clients, KxFixJob, Args({"A:NONE"}), kJobFailed, "There is no database A:NONE"},
      {"repair: a bad name", Clients, KxFixJob, Args({"CLIENTS"}), kJobFailed, "not a database name"},
      {"repair: in use", ClientsInUse, KxFixJob, Args({"A:CLIENTS"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"repair: damaged", DamagedHeader, KxFixJob, Args({"A:CLIENTS"}), kJobFailed,
       "A:CLIENTS.HDR is damaged: it defines no field."},
      {"repair: no code", ProtectedClients, KxFixJob, Args({"A:SAFE!"}), kJobFailed, "needs its access code"},
      {"repair: wrong code", ProtectedClients, KxFixJob,
       [](HeadlessMachine& m) { return std::vector<std::string>{"A:SAFE!", "--code-file", WriteCodeFile(m, "XY")}; },
       kJobFailed, "The access code does not open A:SAFE!."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    c.setup(m);
    const auto before = m.DriveFiles();
    const JobResult job = m.RunJob(c.job, c.args(m));
    EXPECT_EQ(job.status, c.status);
    EXPECT_NE(job.err.find(c.says), std::string::npos) << job.err;
    EXPECT_EQ(job.out, "");
    EXPECT_EQ(m.DriveFiles(), before);
  }
}

TEST(Jobs, TheSummaryLineTellsTheWorkUnlessQuiet) {
  HeadlessMachine m;
  DamagedClients(m);
  JobResult job = m.RunJob(KxFixJob, {"A:CLIENTS"});
  EXPECT_EQ(job.err, "A:CLIENTS: 1 record fixed, end marker written, 5 index entries\n");

  HeadlessMachine quiet;
  DamagedClients(quiet);
  job = quiet.RunJob(KxFixJob, {"--quiet", "A:CLIENTS"});
  EXPECT_EQ(job.status, kJobDone);
  EXPECT_EQ(job.err, "");
}

TEST(Jobs, AProtectedDatabaseOpensWithItsCodeFromAFile) {
  HeadlessMachine m;
  ProtectedClients(m);
  const JobResult job = m.RunJob(KxFixJob, {"A:SAFE!", "--code-file", WriteCodeFile(m, "KX")});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err, "A:SAFE!: 0 records fixed, end marker written, 5 index entries\n");
}

}  // namespace
}  // namespace kx
