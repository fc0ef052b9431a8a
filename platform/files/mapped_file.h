// A file of fixed-size records (numbered from 1) mapped into memory, for a
// program that visits many records at random and cannot afford a system call
// for every visit. A read or write goes straight to the file's own pages, with
// no copy of ours in between; the record read past the end of the file (or of
// the room reserved) comes back as NUL bytes, as with RandomFile.
//
// Room is reserved on the device before it is mapped, so a full disk is
// reported by Reserve as FileError 61 and never surfaces later as a fault
// while records are written.
#ifndef KX_PLATFORM_FILES_MAPPED_FILE_H_
#define KX_PLATFORM_FILES_MAPPED_FILE_H_

#include <cstdint>
#include <filesystem>

namespace kx {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens an existing file for reading only and maps at most `max_records`
  // of its records. Throws FileError (53 when missing, 75 for a link or
  // anything but a regular file).
  void OpenReadOnly(const std::filesystem::path& path, size_t record_size, int64_t max_records);
  // Makes the file anew for reading and writing, as a work file of this
  // run, by the temporary-file protocol (temp_file.h, MakeTempFileInPlace):
  // noted before it is made, held and noted until closed. Closing leaves
  // the file on the drive; its owner removes it. Returns false, touching
  // nothing, when another live run holds the file. No record is writable
  // until Reserve. Throws FileError.
  bool Open(const std::filesystem::path& path, size_t record_size);
  // Makes records 1 to `records` writable, growing the file on the device
  // when it is shorter. Throws FileError (61 on a full disk).
  void Reserve(int64_t records);

  bool is_open() const { return fd_ >= 0; }
  size_t record_size() const { return record_size_; }
  // Records that can be read from the mapping (or written, when writable).
  int64_t mapped_records() const { return mapped_records_; }

  void Read(int64_t record, char* out) const;
  // The record's bytes where they lie in the mapping, without a copy; null
  // for a record that is not wholly in it (Read gives its bytes).
  const char* RecordAt(int64_t record) const {
    if (record < 1 || static_cast<uint64_t>(record) * record_size_ > map_bytes_) return nullptr;
    return map_ + static_cast<size_t>(record - 1) * record_size_;
  }
  // Throws FileError 63 for a record outside the reserved room.
  void Write(int64_t record, const char* data);

  // Unmaps and closes. What was written is in the file's pages and reaches
  // the device in the system's own time (call Sync first to wait for it).
  void Close();
  void Sync();

 private:
  void Unmap();

  int fd_ = -1;
  int live_slot_ = -1;  // a work file's note for removal on a signal
  bool writable_ = false;
  size_t record_size_ = 0;
  char* map_ = nullptr;
  size_t map_bytes_ = 0;
  int64_t mapped_records_ = 0;
};

}  // namespace kx

#endif  // KX_PLATFORM_FILES_MAPPED_FILE_H_
