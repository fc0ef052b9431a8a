// A test switch in the file layer: makes the n-th write, rename or delete
// fail as a full disk or a failing device would, so that a test can walk
// every operation of a run and check that each failure leaves the files
// whole. Off unless a test arms it; the programs never arm it.
//
// Counted operations: every record or piece written (RandomFile::Write,
// NewFile writes), every rename (NewFile::Commit, Drives::Rename) and every
// delete (Drives::Remove), and the steps of a database commit (its record
// written, each rename, each removal, the record removed; see
// common/database/database_commit.h). Reads, opens and flushes are not counted.
//
// Instead of failing, the n-th operation may stop the run there, for tests
// that run a program in a child process: as a stopping signal would (the
// signal is raised, so the run's own clean-up runs, or waits while the run
// holds the stopping signals back) or as SIGKILL or a power cut would (the
// process ends at once; nothing of the run's clean-up runs).
#ifndef KX_PLATFORM_FILES_FAULT_INJECTION_H_
#define KX_PLATFORM_FILES_FAULT_INJECTION_H_

#include <cerrno>

namespace kx {

enum class FileOp { kWrite = 1, kRename = 2, kRemove = 4 };
inline constexpr int kAllFileOps = 7;

// What the n-th operation does.
enum class FaultAction {
  kFail,          // fails with the plan's error
  kStopSignal,    // SIGTERM is raised before it is made
  kKillOutright,  // the process ends before it is made, with _exit(kKilledExitStatus)
};
// The exit status of a process ended by FaultAction::kKillOutright.
inline constexpr int kKilledExitStatus = 86;

struct FaultPlan {
  int fail_at = 0;          // the n-th counted operation fails (from 1); 0: none
  int error = ENOSPC;       // the errno it fails with (ENOSPC full disk, EIO I/O error)
  int ops = kAllFileOps;    // which kinds of operation are counted
  bool keep_failing = false;  // every counted operation from the n-th on fails
  FaultAction action = FaultAction::kFail;
};

// Starts counting from zero under `plan`.
void ArmFileFaults(const FaultPlan& plan);
void DisarmFileFaults();
// Counted operations since the plan was armed, and whether one was made to fail.
int FileOpsCounted();
bool FileFaultTriggered();

// Called by the file layer before an operation: true (with errno set) when
// this one must fail.
bool InjectFileFault(FileOp op);

// Arms a plan for the life of a scope.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(const FaultPlan& plan) { ArmFileFaults(plan); }
  ~ScopedFileFaults() { DisarmFileFaults(); }
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

}  // namespace kx

#endif  // KX_PLATFORM_FILES_FAULT_INJECTION_H_
