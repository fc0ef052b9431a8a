#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/file_error.h"
#include "platform/files/live_temp_files.h"
#include "platform/files/regular_file.h"
#include "platform/files/temp_file.h"

namespace kx {

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    live_slot_ = other.live_slot_;
    writable_ = other.writable_;
    record_size_ = other.record_size_;
    map_ = other.map_;
    map_bytes_ = other.map_bytes_;
    mapped_records_ = other.mapped_records_;
    other.fd_ = -1;
    other.live_slot_ = -1;
    other.map_ = nullptr;
    other.map_bytes_ = 0;
    other.mapped_records_ = 0;
  }
  return *this;
}

void MappedFile::Unmap() {
  if (map_ != nullptr) ::munmap(map_, map_bytes_);
  map_ = nullptr;
  map_bytes_ = 0;
  mapped_records_ = 0;
}

void MappedFile::OpenReadOnly(const std::filesystem::path& path, size_t record_size, int64_t max_records) {
  Close();
  if (record_size == 0) throw FileError(err::kBadRecordNumber);
  int fd = OpenRegularFile(path, O_RDONLY);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    throw FileError(FileErrorFromErrno(e));
  }
  fd_ = fd;
  writable_ = false;
  record_size_ = record_size;
  uint64_t limit = static_cast<uint64_t>(std::max<int64_t>(max_records, 0)) * record_size;
  size_t bytes = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit));
  if (bytes == 0) return;
  void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    int e = errno;
    ::close(fd_);
    fd_ = -1;
    throw FileError(FileErrorFromErrno(e));
  }
  map_ = static_cast<char*>(p);
  map_bytes_ = bytes;
  mapped_records_ = static_cast<int64_t>((bytes + record_size - 1) / record_size);
}

bool MappedFile::Open(const std::filesystem::path& path, size_t record_size) {
  Close();
  if (record_size == 0) throw FileError(err::kBadRecordNumber);
  const HeldTempFile made = MakeTempFileInPlace(path);
  if (made.fd < 0) return false;
  fd_ = made.fd;
  live_slot_ = made.slot;
  writable_ = true;
  record_size_ = record_size;
  return true;
}

void MappedFile::Reserve(int64_t records) {
  if (fd_ < 0 || !writable_) throw FileError(err::kBadFileMode);
  if (records <= mapped_records_) return;
  size_t bytes = static_cast<size_t>(records) * record_size_;
  // The room is taken now, so a write into the mapping can never meet a full
  // disk: by writing it, not by allocating blocks ahead. A written block
  // counts against the disk at once, but a file system that allocates
  // blocks only when it writes them out (ext4, XFS) then gives the room of
  // a work file removed soon after back at no cost, where the blocks of an
  // allocated one are freed one journaled extent after another as its last
  // descriptor closes (milliseconds at the end of every sort).
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw FileError(FileErrorFromErrno(errno));
  static const char kZeros[65536] = {};
  for (uint64_t at = static_cast<uint64_t>(st.st_size); at < bytes;) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(sizeof kZeros, bytes - at));
    const ssize_t n = ::pwrite(fd_, kZeros, piece, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorFromErrno(errno));
    }
    at += static_cast<uint64_t>(n);
  }
  Unmap();
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) throw FileError(FileErrorFromErrno(errno));
  map_ = static_cast<char*>(p);
  map_bytes_ = bytes;
  mapped_records_ = records;
}

void MappedFile::Read(int64_t record, char* out) const {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  if (record < 1) throw FileError(err::kBadRecordNumber);
  size_t offset = static_cast<size_t>(record - 1) * record_size_;
  size_t have = offset < map_bytes_ ? std::min(record_size_, map_bytes_ - offset) : 0;
  if (have > 0) std::memcpy(out, map_ + offset, have);
  if (have < record_size_) std::memset(out + have, 0, record_size_ - have);
}

void MappedFile::Write(int64_t record, const char* data) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  if (!writable_ || record < 1 || record > mapped_records_) throw FileError(err::kBadRecordNumber);
  std::memcpy(map_ + static_cast<size_t>(record - 1) * record_size_, data, record_size_);
}

void MappedFile::Sync() {
  if (map_ != nullptr && writable_ && ::msync(map_, map_bytes_, MS_SYNC) != 0) {
    throw FileError(FileErrorFromErrno(errno));
  }
}

void MappedFile::Close() {
  Unmap();
  ForgetLiveTempFile(live_slot_);
  live_slot_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

}  // namespace kx
