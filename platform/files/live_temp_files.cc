#include "platform/files/live_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/regular_file.h"

namespace kx {

namespace {

// More than any run writes at once (an import writes two, a clone four).
constexpr int kSlots = 32;

enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

Slot g_slots[kSlots];

// The random part of a temporary name (see NewFile).
constexpr size_t kSuffixLength = 6;

}  // namespace

int NoteLiveTempFile(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
    g_slots[i].state.store(kLive);
    return i;
  }
  return -1;
}

void ForgetLiveTempFile(int slot) {
  if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree);
}

void RemoveLiveTempFiles() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kLive) ::unlink(slot.path);
  }
}

bool HoldTempFile(int fd, const std::filesystem::path& path) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool IsTempNameOf(std::string_view name, std::string_view target_name, const char* mark) {
  const std::string_view m = mark;
  return name.size() == target_name.size() + m.size() + kSuffixLength && name.substr(0, target_name.size()) == target_name &&
         name.substr(target_name.size(), m.size()) == m;
}

void RemoveStaleTempFiles(const std::filesystem::path& target, const char* mark) {
  const std::string target_name = target.filename().string();
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsTempNameOf(name, target_name, mark)) continue;
    const std::filesystem::path path = folder / std::string(name);
    // Never followed, never waited on: only a plain file can be ours.
    const int fd = ::open(path.c_str(), O_RDONLY | kOpenNoFollowNoWait);
    if (fd < 0) continue;
    struct stat st;
    // Removed while held, so a run that is only now creating a file of
    // this name finds it gone and makes another.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HoldTempFile(fd, path)) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace kx
