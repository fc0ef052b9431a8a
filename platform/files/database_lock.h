// The locks that keep two programs from changing one database at once.
//
// A database "A:NAME" is locked through a file of its own beside it,
// A/NAME.LCK, which holds no data: it is created when missing and never
// renamed, replaced, copied, listed or deleted, so the lock stays put while
// a program replaces or moves the database's other files. The lock is a
// flock on that file, shared by programs that only read the database and
// exclusive for one that changes it, and not waited for unless the run says
// so: a program that cannot have it is told the database is in use. The kernel drops a
// flock when its process ends, so a crash never leaves a database locked.
//
// The locks belong to a run (the Platform carries its table). A lock the
// table holds never conflicts with the same run asking again, and a weaker
// request is met by a stronger lock already held. Across a hand-over the
// lock of the database the chain works on travels with the chain: its
// descriptor survives the exec and the next program adopts it.
#ifndef KX_PLATFORM_FILES_DATABASE_LOCK_H_
#define KX_PLATFORM_FILES_DATABASE_LOCK_H_

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/drives.h"

namespace kx {

enum class LockMode { kShared, kExclusive };

// What asking for a lock came to.
enum class LockResult {
  // This table holds the lock, at the mode asked or stronger.
  kHeld,
  // Another run holds it in a way that conflicts; nothing is held that was
  // not held before.
  kInUse,
  // Nothing is held, and nothing can be: no lock file stands behind the
  // name. Either the name leads to no file (a bad name, a drive not ready),
  // and the work that follows meets that error and tells it; or a reader
  // asked on a drive that cannot be written and has no lock file, where no
  // writer can be either.
  kNothingToLock,
};

// "A:CONC is in use by another program"
std::string InUseMessage(std::string_view database);

class DatabaseLocks {
 public:
  DatabaseLocks() = default;
  ~DatabaseLocks();
  DatabaseLocks(const DatabaseLocks&) = delete;
  DatabaseLocks& operator=(const DatabaseLocks&) = delete;

  // Takes the lock of `database` ("A:NAME") at `mode`, or keeps the one this
  // table holds when it is as strong. Throws FileError for a lock file that
  // cannot be opened or is not a plain file.
  LockResult Lock(const Drives& drives, std::string_view database, LockMode mode);
  // True when this table already holds the lock of `database` at `mode` or
  // stronger.
  bool Holds(const Drives& drives, std::string_view database, LockMode mode) const;
  void Unlock(const Drives& drives, std::string_view database);
  // A writer's lock held becomes a reader's (after a reader took the
  // writer's lock for a moment, to finish a change cut short).
  void Weaken(const Drives& drives, std::string_view database);
  // Releases every lock but the one of `database` (none kept when empty).
  void KeepOnly(const Drives& drives, std::string_view database);
  void ReleaseAll();
  size_t size() const { return held_.size(); }

  // How long Lock waits for another run to let go before it says the
  // database is in use (a job from the command line may be told to wait);
  // none by default.
  void set_wait(std::chrono::milliseconds wait) { wait_ = wait; }

  // Before this process is replaced by the next program of a chain: keeps
  // only the lock of `database`, lets its descriptor survive the exec and
  // tells the next program where it is. Every other lock is released.
  void PrepareHandOver(const Drives& drives, std::string_view database);
  // In the program started by a hand-over: adopts the lock the handing
  // program held on `database`, after checking that the inherited
  // descriptor is that database's lock file and holds its lock. A
  // descriptor that is not is closed. Reads the hand-over note once.
  void TakeHandedLock(const Drives& drives, std::string_view database);

 private:
  struct Held {
    int fd = -1;
    LockMode mode = LockMode::kShared;
  };
  std::map<std::string, Held> held_;  // by lock file path
  std::chrono::milliseconds wait_{0};
};

// The table of a real run, used by a Platform that names no other.
DatabaseLocks& ProcessDatabaseLocks();

// Locks taken for one step (a copy, a merge, a report): released when the
// scope ends, except those the table held before the step began, which
// outlive it (the lock of the database handed to the program).
class LockScope {
 public:
  LockScope(DatabaseLocks& locks, const Drives& drives) : locks_(locks), drives_(drives) {}
  ~LockScope();
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

  // As DatabaseLocks::Lock.
  LockResult Take(std::string_view database, LockMode mode);
  // The lock of `database` that opening or claiming the database is about
  // to take: the scope lets it go unless the table holds it already.
  void Adopt(std::string_view database);
  // The lock of `database` is kept past the scope.
  void Keep(std::string_view database);

 private:
  DatabaseLocks& locks_;
  const Drives& drives_;
  std::vector<std::string> taken_;
};

}  // namespace kx

#endif  // KX_PLATFORM_FILES_DATABASE_LOCK_H_
