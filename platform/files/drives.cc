/*
 * Turns names such as A:NAME.EXT into paths under the data root, then lists, reads, writes,
 * renames or deletes what is there. A file name passed in goes through Resolve or RootFile before
 * the disk is touched, so ValidFileName has already accepted it. System errors met while reading,
 * renaming or deleting leave as FileError, with errno mapped by FileErrorFromErrno. Renames and
 * deletes ask InjectFileFault first and sync the folder afterwards. The object holds only its root
 * path, so readiness is looked up afresh on each call.
 */
#include "platform/files/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/files/fault_injection.h"
#include "platform/files/file_extensions.h"
#include "platform/files/new_file.h"
#include "platform/files/regular_file.h"

namespace kx {

namespace {

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '$' || c == '#' ||
         c == '&' || c == '@' || c == '%' || c == '_' || c == '-';
}

// Call this straight after the failed operation, because any call in between may overwrite errno.
[[noreturn]] void ThrowErrno() { throw FileError(FileErrorFromErrno(errno)); }

}  // namespace

bool ValidFileName(std::string_view name) {
  // The name splits at its first dot, so a second dot lands in the extension, where NameChar
  // refuses it: X.H.R gives the extension H.R. With neither dots nor slashes allowed in either
  // part, no path step such as .. can be formed.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (!std::all_of(base.begin(), base.end(), NameChar)) return false;
  if (!std::all_of(ext.begin(), ext.end(), NameChar)) return false;
  return true;
}

std::filesystem::path Drives::Resolve(std::string_view file) const {
  if (file.size() < 3 || file[1] != ':') throw FileError(err::kBadFileName);
  char drive = file[0];
  // Only the drive letter is folded to upper case; the name itself must already be upper case.
  if (drive >= 'a' && drive <= 'h') drive = static_cast<char>(drive - 'a' + 'A');
  if (drive < 'A' || drive > 'H') throw FileError(err::kBadFileName);
  std::string_view name = file.substr(2);
  if (!ValidFileName(name)) throw FileError(err::kBadFileName);
  // Readiness is tested last, so a bad name on a missing drive reports 64, not 71.
  if (!DriveReady(drive)) throw FileError(err::kDiskNotReady);
  return root_ / std::string(1, drive) / std::string(name);
}

std::filesystem::path Drives::RootFile(std::string_view name) const {
  if (!ValidFileName(name)) throw FileError(err::kBadFileName);
  return root_ / std::string(name);
}

bool Drives::DriveReady(char drive) const {
  struct stat st;
  std::filesystem::path p = root_ / std::string(1, drive);
  // Listing a folder needs read permission and reaching its files needs search permission, so a
  // folder lacking either counts as not ready. The letter is used as given; Resolve and
  // DriveFolder fold it beforehand.
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(p.c_str(), R_OK | X_OK) == 0;
}

bool Drives::Exists(std::string_view file) const {
  struct stat st;
  return ::stat(Resolve(file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Drives::Remove(std::string_view file) const {
  std::filesystem::path p = Resolve(file);
  if (InjectFileFault(FileOp::kRemove)) ThrowErrno();
  if (::unlink(p.c_str()) != 0) {
    // A file that was already gone leaves no change in the folder, so there is nothing to sync.
    if (errno != ENOENT) ThrowErrno();
    return;
  }
  SyncFolder(p.parent_path());
}

std::filesystem::directory_iterator Drives::DriveFolder(char drive) const {
  if (drive >= 'a' && drive <= 'h') drive = static_cast<char>(drive - 'a' + 'A');
  // A letter outside A to H gives 71 here, where Resolve gives 64.
  if (drive < 'A' || drive > 'H' || !DriveReady(drive)) throw FileError(err::kDiskNotReady);
  std::error_code ec;
  std::filesystem::directory_iterator it(root_ / std::string(1, drive), ec);
  if (ec) throw FileError(err::kDiskNotReady);
  return it;
}

std::vector<std::string> Drives::List(char drive, std::string_view extension) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : DriveFolder(drive)) {
    std::string name = entry.path().filename().string();
    if (!ValidFileName(name)) continue;
    size_t dot = name.find('.');
    // The extension is compared without its dot, as HDR, unlike the constants in
    // file_extensions.h. A name with no dot never matches.
    if (dot == std::string::npos || name.substr(dot + 1) != extension) continue;
    // With an error code passed, an entry that cannot be examined yields false and is skipped
    // instead of throwing.
    if (!entry.is_regular_file(ec)) continue;
    names.push_back(name.substr(0, dot));
  }
  // Directory iteration has no defined order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Drives::ListFiles(char drive) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : DriveFolder(drive)) {
    std::string name = entry.path().filename().string();
    // A database's lock file and commit record belong to the system, not
    // to the user.
    const bool system_file = HasExtension(name, kLockExt) || HasExtension(name, kCommitRecordExt);
    if (ValidFileName(name) && !system_file && entry.is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string ReadWholeFile(const std::filesystem::path& p, size_t limit) {
  const int fd = OpenRegularFile(p, O_RDONLY);
  // One byte past the limit tells a file of exactly the limit from a
  // larger one.
  const size_t wanted = limit == SIZE_MAX ? SIZE_MAX : limit + 1;
  std::string out;
  char buf[65536];
  while (out.size() < wanted) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, wanted - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      // The close below may change errno, so the read's error is saved first.
      int e = errno;
      ::close(fd);
      throw FileError(FileErrorFromErrno(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (out.size() > limit) throw FileError(err::kTooMuchInput, ShownFileName(p));
  return out;
}

}  // namespace

std::string Drives::ReadFile(std::string_view file, size_t limit) const {
  return ReadWholeFile(Resolve(file), limit);
}

std::string Drives::ReadRootFile(std::string_view name, size_t limit) const {
  return ReadWholeFile(RootFile(name), limit);
}

void Drives::WriteFileAtomic(std::string_view file, std::string_view bytes, const NewFileOptions& options) const {
  NewFile out;
  out.Create(Resolve(file), options);
  out.Append(bytes);
  out.Commit();
}

// The qualifier is needed because this member hides the free function of the same name.
std::optional<mode_t> Drives::FileMode(std::string_view file) const { return kx::FileMode(Resolve(file)); }

void Drives::Rename(std::string_view from, std::string_view to) const {
  std::filesystem::path source = Resolve(from);
  std::filesystem::path target = Resolve(to);
  // Both names are resolved by now, so a bad target throws before anything moves. An injected
  // fault skips the rename and supplies its own errno.
  if (InjectFileFault(FileOp::kRename) || ::rename(source.c_str(), target.c_str()) != 0) ThrowErrno();
  SyncFolder(target.parent_path());
  // A move from A to B changes two folders, a rename within one drive only one.
  if (source.parent_path() != target.parent_path()) SyncFolder(source.parent_path());
}

}  // namespace kx
