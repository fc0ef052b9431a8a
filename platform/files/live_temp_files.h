// The temporary files a run is writing (a new file before it is moved into
// place, the sort's work file), so that a run ended by a signal removes them
// on its way out rather than leave them to fill the disk or keep what they
// hold. The clean-up of a run (run_cleanup.h) calls RemoveLiveTempFiles,
// which does only what a signal handler may.
//
// A temporary file also carries an exclusive flock for as long as its run
// lives: a file of a temporary name that no process holds was left by a run
// that is gone (killed, or a machine that stopped), and the next run that
// meets it removes it.
#ifndef KX_PLATFORM_FILES_LIVE_TEMP_FILES_H_
#define KX_PLATFORM_FILES_LIVE_TEMP_FILES_H_

#include <filesystem>
#include <string_view>

namespace kx {

// Notes a temporary file; returns its slot, or -1 when the table is full
// (the file is then only removed by the run itself, or as a stale file).
int NoteLiveTempFile(const std::filesystem::path& path);
// The file of the slot is gone or in place: no longer the signal's to remove.
void ForgetLiveTempFile(int slot);
// Removes every noted file. Async-signal-safe.
void RemoveLiveTempFiles();

// Takes an exclusive flock on a file just opened as `path`, without waiting,
// and checks that `path` still names it. False when another process holds
// it or it is no longer under that name.
bool HoldTempFile(int fd, const std::filesystem::path& path);

// The marks of temporary names: "NAME.EXT" + mark + six random characters.
inline constexpr char kNewTempMark[] = ".new~";     // a new file (NewFile)
inline constexpr char kCommitTempMark[] = ".cmt~";  // a new file of a database commit

// Removes the stale temporary files of `target` ("NAME.EXT" + `mark` +
// XXXXXX beside it, see NewFile) that no live run holds.
void RemoveStaleTempFiles(const std::filesystem::path& target, const char* mark = kNewTempMark);
// True for a temporary name of `target` of that mark (the file name alone).
bool IsTempNameOf(std::string_view name, std::string_view target_name, const char* mark);

}  // namespace kx

#endif  // KX_PLATFORM_FILES_LIVE_TEMP_FILES_H_
