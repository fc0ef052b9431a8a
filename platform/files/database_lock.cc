#include "platform/files/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/regular_file.h"

namespace kx {

namespace {

// Names the inherited lock descriptor of a hand-over and its strength
// ("5:X"); removed as soon as it is read, like the context's.
constexpr const char* kLockFdVariable = "KX_LOCK_FD";

// The lock file of `database`; empty for a name that leads to no file (a
// bad name, a drive not ready), which has no lock.
std::filesystem::path LockPath(const Drives& drives, std::string_view database) {
  try {
    return drives.Resolve(std::string(database) + std::string(kLockExt));
  } catch (const FileError&) {
    return {};
  }
}

int FlockOperation(LockMode mode) { return (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB; }

bool SameFile(int fd, const std::filesystem::path& path) {
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(open_file.st_mode) &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

int FlockRetrying(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// As FlockRetrying, trying again every little while until `wait` has passed
// while another run holds the lock.
int FlockWaiting(int fd, int operation, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int rc = FlockRetrying(fd, operation);
    if (rc == 0 || errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

std::string InUseMessage(std::string_view database) {
  return std::string(database) + " is in use by another program";
}

DatabaseLocks& ProcessDatabaseLocks() {
  static DatabaseLocks* locks = new DatabaseLocks;  // lives until the process ends, as its locks do
  return *locks;
}

DatabaseLocks::~DatabaseLocks() { ReleaseAll(); }

LockResult DatabaseLocks::Lock(const Drives& drives, std::string_view database, LockMode mode) {
  const std::filesystem::path path = LockPath(drives, database);
  // No such database can be opened either: the work that follows meets the
  // same error and tells it.
  if (path.empty()) return LockResult::kNothingToLock;
  auto it = held_.find(path.string());
  if (it != held_.end()) {
    if (it->second.mode == LockMode::kExclusive || mode == LockMode::kShared) return LockResult::kHeld;
    // Shared to exclusive. The kernel converts by dropping the shared lock
    // and asking for the exclusive one; when that is refused the shared
    // lock is asked for again at once. Only a writer asking in that very
    // moment can come between, and then this run no longer holds the
    // database and says it is in use, as for any refusal.
    if (FlockWaiting(it->second.fd, FlockOperation(LockMode::kExclusive), wait_) == 0) {
      it->second.mode = LockMode::kExclusive;
      return LockResult::kHeld;
    }
    if (FlockRetrying(it->second.fd, FlockOperation(LockMode::kShared)) != 0) {
      ::close(it->second.fd);
      held_.erase(it);
    }
    return LockResult::kInUse;
  }

  // The lock file is opened as any file of the drives: never through a
  // link, never as a FIFO or device, never waiting.
  int fd;
  try {
    fd = OpenRegularFile(path, O_RDWR | O_CREAT);
  } catch (const FileError& e) {
    if (e.number() != err::kProtectedDisk) throw;
    // A drive that cannot take a lock file cannot be written either: a
    // reader goes on without one where none was made.
    try {
      fd = OpenRegularFile(path, O_RDONLY);
    } catch (const FileError& again) {
      if (again.number() == err::kFileNotFound && mode == LockMode::kShared) {
        return LockResult::kNothingToLock;
      }
      throw;
    }
  }
  if (FlockWaiting(fd, FlockOperation(mode), wait_) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return LockResult::kInUse;
    throw FileError(FileErrorFromErrno(e));
  }
  held_[path.string()] = Held{fd, mode};
  return LockResult::kHeld;
}

bool DatabaseLocks::Holds(const Drives& drives, std::string_view database, LockMode mode) const {
  auto it = held_.find(LockPath(drives, database).string());
  return it != held_.end() && (it->second.mode == LockMode::kExclusive || mode == LockMode::kShared);
}

void DatabaseLocks::Unlock(const Drives& drives, std::string_view database) {
  auto it = held_.find(LockPath(drives, database).string());
  if (it == held_.end()) return;
  ::close(it->second.fd);  // closing the only descriptor releases the flock
  held_.erase(it);
}

void DatabaseLocks::Weaken(const Drives& drives, std::string_view database) {
  auto it = held_.find(LockPath(drives, database).string());
  if (it == held_.end() || it->second.mode == LockMode::kShared) return;
  // Converting a writer's flock to a reader's never waits.
  if (FlockRetrying(it->second.fd, FlockOperation(LockMode::kShared)) == 0) it->second.mode = LockMode::kShared;
}

void DatabaseLocks::KeepOnly(const Drives& drives, std::string_view database) {
  // Not a database name: nothing to keep.
  const std::string keep = database.empty() ? std::string() : LockPath(drives, database).string();
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->first == keep) {
      ++it;
      continue;
    }
    ::close(it->second.fd);
    it = held_.erase(it);
  }
}

void DatabaseLocks::ReleaseAll() {
  for (auto& [path, held] : held_) ::close(held.fd);
  held_.clear();
}

void DatabaseLocks::PrepareHandOver(const Drives& drives, std::string_view database) {
  ::unsetenv(kLockFdVariable);
  KeepOnly(drives, database);
  if (held_.empty()) return;
  const Held& held = held_.begin()->second;
  // This one descriptor survives the exec; every other one the programs
  // open is close-on-exec.
  const int flags = ::fcntl(held.fd, F_GETFD);
  if (flags < 0 || ::fcntl(held.fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) return;
  const std::string note = std::to_string(held.fd) + (held.mode == LockMode::kExclusive ? ":X" : ":S");
  ::setenv(kLockFdVariable, note.c_str(), 1);
}

void DatabaseLocks::TakeHandedLock(const Drives& drives, std::string_view database) {
  const char* value = std::getenv(kLockFdVariable);
  if (value == nullptr) return;
  const std::string note = value;
  ::unsetenv(kLockFdVariable);
  char* end = nullptr;
  const long number = std::strtol(note.c_str(), &end, 10);
  // The standard descriptors are never a lock of ours.
  if (end == note.c_str() || number < 3 || number > 1024) return;
  const int fd = static_cast<int>(number);
  LockMode mode;
  if (std::string_view(end) == ":X") {
    mode = LockMode::kExclusive;
  } else if (std::string_view(end) == ":S") {
    mode = LockMode::kShared;
  } else {
    return;
  }
  const std::filesystem::path path = LockPath(drives, database);
  // Asking again for the lock the descriptor already holds changes nothing;
  // one that holds none either gets it now or is refused.
  if (path.empty() || held_.count(path.string()) != 0 || !SameFile(fd, path) ||
      FlockRetrying(fd, FlockOperation(mode)) != 0) {
    ::close(fd);
    return;
  }
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  held_[path.string()] = Held{fd, mode};
}

LockScope::~LockScope() {
  for (const std::string& database : taken_) {
    try {
      locks_.Unlock(drives_, database);
    } catch (const FileError&) {
    }
  }
}

LockResult LockScope::Take(std::string_view database, LockMode mode) {
  const bool held_before = locks_.Holds(drives_, database, LockMode::kShared);
  const LockResult result = locks_.Lock(drives_, database, mode);
  if (result == LockResult::kHeld && !held_before) taken_.emplace_back(database);
  return result;
}

void LockScope::Adopt(std::string_view database) {
  if (!locks_.Holds(drives_, database, LockMode::kShared)) taken_.emplace_back(database);
}

void LockScope::Keep(std::string_view database) {
  taken_.erase(std::remove(taken_.begin(), taken_.end(), std::string(database)), taken_.end());
}

}  // namespace kx
