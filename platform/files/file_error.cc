/*
 * Holds the two tables behind FileError, one from errno to an error number and one from that
 * number to its message, so ENOSPC becomes 61 and then Full Disk.
 */
#include "platform/files/file_error.h"

#include <cerrno>

namespace kx {

// A number added to the err constants needs a case here too, or it shows the default text.
const char* FileErrorMessage(int number) {
  switch (number) {
    case 50: return "FIELD Overflow";
    case 52: return "File Number Bad";
    case 53: return "File Not Found";
    case 54: return "Bad File Mode";
    case 55: return "File Already Open";
    case 57: return "Device I/O Error";
    case 58: return "File exists.";
    case 61: return "Full Disk";
    case 62: return "Too much Input";
    case 63: return "Record Number Bad";
    case 64: return "File name Bad";
    case 67: return "Gt. Max. Files";
    case 68: return "Device Unavailable";
    case 70: return "Protected Disk.";
    case 71: return "Disk Not Ready";
    case 72: return "Diskette Error.";
    case 75: return "Not a Regular File";
    case 76: return "Has a Second Link";
    default: return "Device I/O Error";
  }
}

std::string FileErrorText(const FileError& e, const std::string& file) {
  // A message that already names its file is passed on unchanged, so no name appears twice.
  return e.file().empty() ? file + ": " + e.what() : e.what();
}

int FileErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return err::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return err::kProtectedDisk;
    case EEXIST: return err::kFileExists;
    case EMFILE:
    case ENFILE: return err::kTooManyFiles;
    // A part of the path that should be a folder is not one.
    case ENOTDIR: return err::kDiskNotReady;
    case ENAMETOOLONG:
    case EINVAL: return err::kBadFileName;
    // Opening a symbolic link with O_NOFOLLOW reports ELOOP.
    case ELOOP:
    case EISDIR: return err::kNotRegularFile;
    default: return err::kDeviceIoError;
  }
}

}  // namespace kx
