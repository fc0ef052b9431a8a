// Started by tests through the hand-over: takes the context and the lock it
// was handed, as a program of the system does, and tells on its standard
// output what it holds: "held X" or "held S" when the lock of the context's
// database came with it, "none" when it did not, then "open" when another
// open of that database's lock file can still take a shared lock (nobody
// holds it exclusively) and "excluded" when it cannot. Exit status 4: the
// hand-over note was left in the environment.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/shell/chain_context.h"
#include "platform/files/database_lock.h"
#include "platform/program_start.h"

int main() {
  std::string bytes = kx::TakeHandedContext();
  auto context = kx::DecodeContext(bytes);
  const std::string database = context ? std::string(kx::ChainDatabase(*context)) : std::string();
  const kx::Drives drives(std::filesystem::current_path());
  kx::DatabaseLocks& locks = kx::ProcessDatabaseLocks();
  locks.TakeHandedLock(drives, database);
  if (std::getenv("KX_LOCK_FD") != nullptr) return 4;
  std::string out;
  if (!database.empty() && locks.Holds(drives, database, kx::LockMode::kExclusive)) {
    out = "held X";
  } else if (!database.empty() && locks.Holds(drives, database, kx::LockMode::kShared)) {
    out = "held S";
  } else {
    out = "none";
  }
  if (!database.empty()) {
    const std::filesystem::path path = drives.Resolve(database + ".LCK");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool open = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    out += open ? " open" : " excluded";
  }
  std::fputs(out.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 6;
}
