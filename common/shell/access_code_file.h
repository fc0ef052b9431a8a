// The access code of a protected database given to a job from the command
// line. Never as an argument (every user of the machine sees those in /proc)
// and never in the environment (every child inherits it, the print command
// included): it is the first line of a file that only its owner may read,
// or what an open descriptor (a pipe from a password manager) gives.
//
// The code is that line without its line end, read in the locale's
// character set and turned into code page 437 as a typed code is; a
// character the code page lacks refuses it, as the keyboard refuses it. It
// is read into one buffer of fixed size, and every buffer it passed through
// is wiped; the caller wipes the code it is given (WipeString).
#ifndef KX_COMMON_SHELL_ACCESS_CODE_FILE_H_
#define KX_COMMON_SHELL_ACCESS_CODE_FILE_H_

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/text/text_charset.h"

namespace kx {

// Why a code file cannot give a code; the message names the file.
struct AccessCodeFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file must be a regular file, not a link, owned by the user the
// program runs as, that nobody else may read.
std::string ReadAccessCodeFile(const std::filesystem::path& path, TextCharset charset);
// A descriptor open on a pipe or socket gives its first line; one open on a
// regular file is held to the rules of a code file.
std::string ReadAccessCodeFd(int fd, TextCharset charset);

}  // namespace kx

#endif  // KX_COMMON_SHELL_ACCESS_CODE_FILE_H_
