// Opening the files of the drives. A name in a drive folder is only ever
// opened as the regular file that stands under it: never through a symbolic
// link (a link planted there could send a write anywhere, or make a new file
// appear wherever it points), and never as a FIFO, a device or a folder
// (which could make a read wait for ever or never end). The open itself
// never waits: a FIFO is opened without blocking and refused.
#ifndef KX_PLATFORM_REGULAR_FILE_H_
#define KX_PLATFORM_REGULAR_FILE_H_

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace kx {

// Opens `path` with the open(2) `flags` (O_RDONLY, O_RDWR, O_CREAT, ...) and
// returns the descriptor, which blocks as usual from then on. Throws
// FileError: 75 (Not a Regular File, naming the file) for a link or any
// other kind of file, the errno's number for the rest (53 when missing).
int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0644);

// Throws FileError 75 naming the file unless `fd` is a regular file.
void CheckRegularFile(int fd, const std::filesystem::path& path);

// How the file is named to the user: "A:NAME.EXT" for a file of a drive
// folder, the bare name for a file of the data root.
std::string ShownFileName(const std::filesystem::path& path);

}  // namespace kx

#endif  // KX_PLATFORM_REGULAR_FILE_H_
