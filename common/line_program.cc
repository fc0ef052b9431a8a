#include "common/line_program.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "common/printer_control.h"
#include "platform/file_error.h"

namespace kx {

int RunLineProgramMain(const LineProgramFunction& program) {
  TerminalLineConsole console;
  int status = 1;
  try {
    std::filesystem::path root = std::filesystem::current_path();
    Drives drives(root);
    SystemClock clock;
    std::unique_ptr<Printer> printer = MakeSystemPrinter(root, PrinterSetupOf(drives));
    LinePlatform platform{console, drives, *printer, clock};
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

}  // namespace kx
