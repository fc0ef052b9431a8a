// Opening the files of the drives. A name in a drive folder is only ever
// opened as the regular file that stands under it: never through a symbolic
// link (a link planted there could send a write anywhere, or make a new file
// appear wherever it points), and never as a FIFO, a device or a folder
// (which could make a read wait for ever or never end). The open itself
// never waits: a FIFO is opened without blocking and refused.
//
// A file opened for writing must also stand under this one name: a file with
// a second hard link (one made into another folder, a snapshot made with
// hard links) is refused for writing, since a write in place would change
// the other file as well. It may still be read. Files written anew (see
// NewFile) replace the name and leave the other file as it was.
#ifndef KX_PLATFORM_FILES_REGULAR_FILE_H_
#define KX_PLATFORM_FILES_REGULAR_FILE_H_

#include <fcntl.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace kx {

// The flags every open of a name in a drive folder adds: a symbolic link is
// refused (ELOOP), never followed; a FIFO or device never makes the open
// wait (ENXIO, or a descriptor to refuse); the descriptor does not pass to a
// program this one starts.
inline constexpr int kOpenNoFollowNoWait = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Opens `path` with the open(2) `flags` (O_RDONLY, O_RDWR, O_CREAT, ...) and
// returns the descriptor, which blocks as usual from then on. Throws
// FileError: 75 (Not a Regular File, naming the file) for a link or any
// other kind of file, 76 (Has a Second Link, naming the file) for a file
// opened for writing that has another name too, the errno's number for the
// rest (53 when missing).
int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0644);

// Throws FileError 75 naming the file unless `fd` is a regular file.
void CheckRegularFile(int fd, const std::filesystem::path& path);
// Throws FileError 76 naming the file when `fd` has more than one link.
void CheckSingleLink(int fd, const std::filesystem::path& path);

// How the file is named to the user: "A:NAME.EXT" for a file of a drive
// folder, the bare name for a file of the data root.
std::string ShownFileName(const std::filesystem::path& path);

}  // namespace kx

#endif  // KX_PLATFORM_FILES_REGULAR_FILE_H_
