// A test switch in the file layer: makes the n-th write, rename or delete
// fail as a full disk or a failing device would, so that a test can walk
// every operation of a run and check that each failure leaves the files
// whole. Off unless a test arms it; the programs never arm it.
//
// Counted operations: every record or piece written (RandomFile::Write,
// NewFile writes), every rename (NewFile::Commit, Drives::Rename) and every
// delete (Drives::Remove). Reads, opens and flushes are not counted.
#ifndef KX_PLATFORM_FAULT_INJECTION_H_
#define KX_PLATFORM_FAULT_INJECTION_H_

#include <cerrno>

namespace kx {

enum class FileOp { kWrite = 1, kRename = 2, kRemove = 4 };
inline constexpr int kAllFileOps = 7;

struct FaultPlan {
  int fail_at = 0;          // the n-th counted operation fails (from 1); 0: none
  int error = ENOSPC;       // the errno it fails with (ENOSPC full disk, EIO I/O error)
  int ops = kAllFileOps;    // which kinds of operation are counted
  bool keep_failing = false;  // every counted operation from the n-th on fails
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

#endif  // KX_PLATFORM_FAULT_INJECTION_H_
