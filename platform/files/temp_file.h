// The one way a run makes a temporary file: a new file before it takes its
// name (NewFile) and the sort's work file (MappedFile::Open) alike.
//   noted first (live_temp_files.h), so a signal the moment it appears
//     removes it;
//   made exclusively under its name (O_EXCL), never through a link or a
//     special file;
//   held (an exclusive flock) for as long as it is open, so no other run
//     takes it for stale;
//   removed on every stop: by the run when it is done with it, by the run's
//     clean-up on a signal (run_cleanup.h), and, when the run is gone, as
//     stale by the next run that meets it unheld.
// The owner forgets the note (ForgetLiveTempFile) once the file has its
// name, is removed, or is left on purpose.
#ifndef KX_PLATFORM_FILES_TEMP_FILE_H_
#define KX_PLATFORM_FILES_TEMP_FILE_H_

#include <sys/types.h>

#include <filesystem>

namespace kx {

struct HeldTempFile {
  int fd = -1;    // open and held; -1 when not made
  int slot = -1;  // its note for removal on a signal
};

// Makes `path` as above, open with `access` (O_WRONLY or O_RDWR) and
// `mode`. When it is not made, fd is -1 and errno says why: EEXIST when the
// name is taken, also when another run removed the file as stale in the
// moment before it was held (the caller tries another name, or again).
HeldTempFile CreateHeldTempFile(const std::filesystem::path& path, int access, mode_t mode);

// Makes a temporary file of a fixed name (the sort's work file) for reading
// and writing, owner only. Whatever stands under the name goes first unless
// a live run holds it, so nothing is ever written through a name that was
// there before: an old file no live run holds is removed (while held, so a
// run making the file in that moment finds it gone and makes its own); a
// link or other non-file is removed, never followed. fd -1, touching
// nothing, when another live run holds the file. Throws FileError.
HeldTempFile MakeTempFileInPlace(const std::filesystem::path& path);

}  // namespace kx

#endif  // KX_PLATFORM_FILES_TEMP_FILE_H_
