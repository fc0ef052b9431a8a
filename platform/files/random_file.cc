/*
 * Keeps fixed-size records in one file through a single descriptor, turning record numbers into
 * byte offsets for positioned reads and writes, so no file position is shared between calls. The
 * single-record calls pass through to the multi-record ones, which hold the loops and checks.
 * Writes and truncation set a dirty flag; Sync and Close flush only when it is set. One of the two
 * opens must come first, since reads and writes throw on a closed file.
 */
#include "platform/files/random_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "platform/files/regular_file.h"

namespace kx {

RandomFile::~RandomFile() {
  // Neither syncs nor throws: a caller that needs its records on the device, or needs to hear of a
  // failure, calls Sync or Close first.
  if (fd_ >= 0) ::close(fd_);
}

RandomFile::RandomFile(RandomFile&& other) noexcept
    : fd_(other.fd_), record_size_(other.record_size_), dirty_(other.dirty_) {
  other.fd_ = -1;
}

RandomFile& RandomFile::operator=(RandomFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    record_size_ = other.record_size_;
    dirty_ = other.dirty_;
    other.fd_ = -1;
  }
  return *this;
}

void RandomFile::Open(const std::filesystem::path& path, size_t record_size) {
  // May throw if the previous file fails to sync. The members are set only after the new open
  // succeeds, so any failure here leaves the object closed.
  Close();
  int fd = -1;
  // Twice at most: a file made by someone else between the two opens is
  // opened as it stands on the second round.
  for (int attempt = 0; fd < 0; ++attempt) {
    try {
      fd = OpenRegularFile(path, O_RDWR);
    } catch (const FileError& e) {
      if (e.number() != err::kFileNotFound) throw;
      try {
        // Only a name that holds nothing at all is made: O_EXCL refuses a
        // dangling link, so the place it points to is never created.
        fd = OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL);
      } catch (const FileError& again) {
        if (again.number() != err::kFileExists || attempt > 0) throw;
        continue;
      }
      // A new file's name must survive a power cut as well as the records
      // written into it later: put the folder entry on the device now.
      int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
  }
  fd_ = fd;
  record_size_ = record_size;
  dirty_ = false;
}

void RandomFile::OpenReadOnly(const std::filesystem::path& path, size_t record_size) {
  Close();
  fd_ = OpenRegularFile(path, O_RDONLY);
  record_size_ = record_size;
  dirty_ = false;
}

void RandomFile::Read(int64_t record, char* out) const { ReadRecords(record, 1, out); }

void RandomFile::ReadRecords(int64_t first, int64_t count, char* out) const {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  if (first < 1 || count < 0) throw FileError(err::kBadRecordNumber);
  // With 10-byte records, record 3 starts at byte 20.
  const off_t offset = static_cast<off_t>(first - 1) * static_cast<off_t>(record_size_);
  const size_t size = static_cast<size_t>(count) * record_size_;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorFromErrno(errno));
    }
    // End of file is not an error. Reading records 3 and 4 of a 25-byte file with 10-byte records
    // gets 5 bytes, and the other 15 are zeroed below.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < size) std::memset(out + done, 0, size - done);
}

std::string RandomFile::Read(int64_t record) const {
  std::string s(record_size_, '\0');
  Read(record, s.data());
  return s;
}

void RandomFile::Write(int64_t record, const char* data) { WriteRecords(record, data, 1); }

void RandomFile::WriteRecords(int64_t record, const char* data, size_t count) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  if (record < 1) throw FileError(err::kBadRecordNumber);
  if (InjectFileFault(FileOp::kWrite)) throw FileError(FileErrorFromErrno(errno));
  off_t offset = static_cast<off_t>(record - 1) * static_cast<off_t>(record_size_);
  const size_t bytes = record_size_ * count;
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::pwrite(fd_, data + done, bytes - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorFromErrno(errno));
    }
    // pwrite may take fewer bytes than asked, so the next round goes on from where this one
    // stopped.
    done += static_cast<size_t>(n);
  }
  dirty_ = true;
}

void RandomFile::Write(int64_t record, const std::string& data) {
  // The pointer overload takes record_size_ bytes without knowing the string's length, so a
  // shorter string would be read past its end.
  if (data.size() != record_size_) throw FileError(err::kFieldOverflow);
  Write(record, data.data());
}

uint64_t RandomFile::SizeBytes() const {
  struct stat st;
  // A closed file and a failed fstat also give 0, so 0 alone does not prove an empty file.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void RandomFile::Truncate(uint64_t size) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  if (InjectFileFault(FileOp::kWrite)) throw FileError(FileErrorFromErrno(errno));
  while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) throw FileError(FileErrorFromErrno(errno));
  }
  dirty_ = true;
}

void RandomFile::Sync() {
  if (fd_ >= 0 && dirty_) {
    if (::fdatasync(fd_) != 0) throw FileError(FileErrorFromErrno(errno));
    // Cleared only after success, so a failed sync leaves the file marked dirty.
    dirty_ = false;
  }
}

void RandomFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  bool dirty = dirty_;
  // Cleared before anything can throw, so the destructor or a second Close cannot close the same
  // descriptor number again.
  fd_ = -1;
  dirty_ = false;
  int sync_rc = dirty ? ::fdatasync(fd) : 0;
  // Saved because close may overwrite errno; a sync failure is reported ahead of a close failure.
  int sync_errno = errno;
  int close_rc = ::close(fd);
  if (sync_rc != 0) throw FileError(FileErrorFromErrno(sync_errno));
  if (close_rc != 0) throw FileError(FileErrorFromErrno(errno));
}

}  // namespace kx
