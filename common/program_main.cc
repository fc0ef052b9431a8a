/*
 * Runs one program on a terminal console, then ends the process or starts the target the program
 * named. The context decoded at the start is handed to the program by reference, so its changes
 * travel on when pass_context is set.
 */
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/program.h"
#include "platform/file_error.h"
#include "platform/program_start.h"
#include "platform/terminal_console.h"

namespace kx {

int RunProgramMain(const ProgramFunction& program) {
  ChainContext context;
  if (auto handed = DecodeContext(TakeHandedContext())) context = std::move(*handed);

  std::filesystem::path root = std::filesystem::current_path();
  Drives drives(root);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(root);
  SystemClock clock;
  // Outlives the block below, so the console is restored and destroyed before any message goes to
  // stderr.
  ProgramExit exit;
  {
    TerminalConsole console;
    Platform platform{console, drives, *printer, clock};
    try {
      exit = program(platform, context);
    } catch (const FileError& e) {
      exit = ProgramExit{.error = e.what()};
    }
    console.Restore();
  }
  if (!exit.error.empty()) {
    WipeString(context.access_code);
    std::fprintf(stderr, "%s\n", exit.error.c_str());
    return 1;
  }
  if (exit.target.empty()) {
    WipeString(context.access_code);
    return 0;
  }
  // Encoded before the wipe, while the access code is still there; this second copy is wiped
  // separately.
  std::string bytes = exit.pass_context ? EncodeContext(context) : std::string();
  WipeString(context.access_code);
  try {
    StartProgram(exit.target, bytes);
  } catch (const FileError& e) {
    std::fprintf(stderr, "Cannot start %s: %s\n", exit.target.c_str(), e.what());
  }
  WipeString(bytes);
  return 1;
}

}  // namespace kx
