// File and device errors, with the numbers and messages the programs show.
#ifndef KX_PLATFORM_FILES_FILE_ERROR_H_
#define KX_PLATFORM_FILES_FILE_ERROR_H_

#include <stdexcept>
#include <string>

namespace kx {

namespace err {
constexpr int kFieldOverflow = 50;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kTooMuchInput = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kProtectedDisk = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDisketteError = 72;
// Not one of the classic numbers: a name that stands for a symbolic link, a
// FIFO, a device or a folder where a file of the system is expected.
constexpr int kNotRegularFile = 75;
// Nor this: a file a program writes in place that has a second name (a hard
// link) elsewhere, so a write would change that other file too.
constexpr int kSecondLink = 76;
}  // namespace err

// The message shown for an error number ("Device I/O Error" for unknown ones).
const char* FileErrorMessage(int number);

class FileError : public std::runtime_error {
 public:
  explicit FileError(int number) : std::runtime_error(FileErrorMessage(number)), number_(number) {}
  // The message names the file ("A:NAME.EXT: Not a Regular File").
  FileError(int number, const std::string& file)
      : std::runtime_error(file + ": " + FileErrorMessage(number)), number_(number), file_(file) {}
  int number() const { return number_; }
  // The file the message names, or empty.
  const std::string& file() const { return file_; }

 protected:
  // An error told in words of its own rather than the number's message.
  FileError(int number, const std::string& message, const std::string& file)
      : std::runtime_error(message), number_(number), file_(file) {}

 private:
  int number_;
  std::string file_;
};

// "file: message" for an error met on `file`, unless the message names a
// file of its own already.
std::string FileErrorText(const FileError& e, const std::string& file);

// Maps an errno value to the nearest error number.
int FileErrorFromErrno(int e);

}  // namespace kx

#endif  // KX_PLATFORM_FILES_FILE_ERROR_H_
