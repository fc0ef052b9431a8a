// A file of fixed-size records read and written by record number (from 1).
// A record read past the end of the file comes back as NUL bytes, as the
// files' readers expect.
#ifndef KX_PLATFORM_FILES_RANDOM_FILE_H_
#define KX_PLATFORM_FILES_RANDOM_FILE_H_

#include <cstdint>
#include <filesystem>
#include <string>

namespace kx {

class RandomFile {
 public:
  RandomFile() = default;
  ~RandomFile();
  RandomFile(RandomFile&& other) noexcept;
  RandomFile& operator=(RandomFile&& other) noexcept;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;

  // Opens for reading and writing, creating an empty file when nothing at
  // all stands under the name. Throws FileError (75 for a link, dangling or
  // not, or anything but a regular file: see regular_file.h).
  void Open(const std::filesystem::path& path, size_t record_size);
  // Opens an existing regular file for reading only (for readers that never
  // write).
  void OpenReadOnly(const std::filesystem::path& path, size_t record_size);
  bool is_open() const { return fd_ >= 0; }
  size_t record_size() const { return record_size_; }

  void Read(int64_t record, char* out) const;
  // Records first to first + count - 1 in one read, for readers that go on
  // to the records after the one they need.
  void ReadRecords(int64_t first, int64_t count, char* out) const;
  std::string Read(int64_t record) const;
  void Write(int64_t record, const char* data);
  void Write(int64_t record, const std::string& data);  // must be record_size bytes
  // Writes `count` records one after the other from `record` on, in one
  // write (counted as one by the test switch of fault_injection.h).
  void WriteRecords(int64_t record, const char* data, size_t count);

  uint64_t SizeBytes() const;
  // Cuts (or extends with NULs) the file to `size` bytes; counted as a write
  // by the test switch. Throws FileError.
  void Truncate(uint64_t size);
  // Puts everything written on the device.
  void Sync();
  // Syncs and closes; closing a closed file does nothing.
  void Close();

 private:
  int fd_ = -1;
  size_t record_size_ = 0;
  bool dirty_ = false;
};

}  // namespace kx

#endif  // KX_PLATFORM_FILES_RANDOM_FILE_H_
