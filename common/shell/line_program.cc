/*
 * Runs a line program either as a dialogue on the terminal or, when arguments are given, as a job
 * on a system job host, and returns the exit status.
 */
#include "common/shell/line_program.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "common/shell/job.h"
#include "common/database/printer_control.h"
#include "platform/files/file_error.h"
#include "platform/run_cleanup.h"
#include "platform/terminal/terminal_line_console.h"

namespace kx {

int RunLineProgramMain(const LineProgramFunction& program) {
  InstallRunCleanup();
  TerminalLineConsole console;
  int status = 1;
  try {
    std::filesystem::path root = std::filesystem::current_path();
    Drives drives(root);
    SystemClock clock;
    std::unique_ptr<Printer> printer = MakeSystemPrinter(root, PrinterSetupOf(drives));
    LinePlatform platform{console, drives, *printer, clock};
    // Catches a file error while the printer and drives still exist; the outer handler covers
    // failures in making them. An error from Finish replaces even a status of 0 with 1.
    try {
      status = program(platform);
      // A print job still open ends here, so a printer command that failed
      // is reported rather than lost.
      printer->Finish();
    } catch (const FileError& e) {
      console.WriteLine(e.what());
      status = 1;
    }
  } catch (const std::exception& e) {
    console.WriteLine(e.what());
    status = 1;
  }
  console.SetLineWrap(true);
  return status;
}

int RunLineProgramMain(int argc, char** argv, const LineProgramFunction& program,
                       const std::function<int(JobHost& host, int argc, const char* const* argv)>& job) {
  // The dialogue overload installs the run cleanup itself, so only the job path below does it
  // here.
  if (argc <= 1) return RunLineProgramMain(program);
  InstallRunCleanup();
  std::unique_ptr<JobHost> host = MakeSystemJobHost();
  return job(*host, argc, argv);
}

}  // namespace kx
