// Handing a finished print job to a command run by the shell, as the PDF
// printer does with KX_PRINTER=pdf:COMMAND: the job's bytes are the
// command's standard input. The command is the user's own setting, as with
// any print spooler configuration.
//
// The command runs in a process group of its own, and nothing waits on it
// blindly: every few hundredths of a second the caller is asked whether
// the user wants to stop waiting (Escape), and then the command and its
// children are ended. A command that ends without having read the whole
// job has failed, whatever its exit status: the job did not reach the
// printer.
#ifndef KX_PLATFORM_PRINTING_PRINT_COMMAND_H_
#define KX_PLATFORM_PRINTING_PRINT_COMMAND_H_

#include <functional>
#include <string>
#include <string_view>

namespace kx {

// How often the command is looked at, and `interrupted` asked, while it runs.
inline constexpr int kPrintCommandPollMs = 20;

// Runs `command` with `job` on its standard input until it ends. Throws
// FileError when the job was not taken: PrintJobRefused (platform/printing/printer.h)
// saying why when the command did not read the whole job, ended with a
// status other than 0 or on a signal, or was stopped because `interrupted`
// (which may be empty) returned true; Device I/O Error when it could not be
// started at all.
void RunPrintCommand(const std::string& command, std::string_view job, const std::function<bool()>& interrupted);

}  // namespace kx

#endif  // KX_PLATFORM_PRINTING_PRINT_COMMAND_H_
