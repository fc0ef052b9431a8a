#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "common/database/printer_control.h"
#include "common/shell/program.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "platform/program_start.h"
#include "platform/run_cleanup.h"
#include "platform/terminal/terminal_console.h"

namespace kx {

namespace {

// Runs the program on the terminal; the terminal is given back before this
// returns, whatever the program did.
ProgramExit RunOnTerminal(const ProgramFunction& program, ChainContext& context) {
  std::filesystem::path root = std::filesystem::current_path();
  Drives drives(root);
  SystemClock clock;
  ProgramExit exit;
  try {
    std::unique_ptr<Printer> printer = MakeSystemPrinter(root, PrinterSetupOf(drives));
    TerminalConsole console;
    Platform platform{console, drives, *printer, clock};
    platform.text_charset = TextCharsetOfEnvironment();
    try {
      exit = program(platform, context);
      // A print job still open ends here, so a printer command that failed
      // is reported rather than lost.
      printer->Finish();
    } catch (const FileError& e) {
      exit = ProgramExit{.error = e.what()};
    }
    // A program that hands over leaves its announcement on the screen
    // until the next one draws its own.
    if (!exit.target.empty() && exit.error.empty()) console.Show();
    console.Restore();
  } catch (const std::exception& e) {
    // No terminal, or no memory: the console's destructor has given the
    // terminal back by now.
    exit = ProgramExit{.error = e.what()};
  }
  return exit;
}

}  // namespace

int RunProgramMain(const ProgramFunction& program) {
  InstallRunCleanup();
  ChainContext context;
  {
    std::string handed = TakeHandedContext();
    if (auto decoded = DecodeContext(handed)) context = std::move(*decoded);
    WipeString(handed);
  }
  // The lock of the chain's database, held by the program that started this
  // one, is this program's now.
  const Drives drives(std::filesystem::current_path());
  ProcessDatabaseLocks().TakeHandedLock(drives, ChainDatabase(context));

  ProgramExit exit = RunOnTerminal(program, context);
  if (!exit.error.empty()) {
    ClearContext(context);
    std::fprintf(stderr, "%s\n", exit.error.c_str());
    return 1;
  }
  if (exit.target.empty()) {
    ClearContext(context);
    return 0;
  }
  std::string bytes = exit.pass_context ? EncodeContext(context) : std::string();
  ProcessDatabaseLocks().PrepareHandOver(drives, exit.pass_context ? ChainDatabase(context) : std::string_view());
  ClearContext(context);
  try {
    StartProgram(exit.target, bytes);
  } catch (const FileError& e) {
    std::fprintf(stderr, "Cannot start %s: %s\n", exit.target.c_str(), e.what());
  }
  WipeString(bytes);
  return 1;
}

int RunProgramMain(int argc, char** argv, const ProgramInfo& info, const ProgramFunction& program) {
  if (std::optional<int> status = HandleStandardArguments(argc, argv, info)) return *status;
  return RunProgramMain(program);
}

int RunProgramMain(int argc, char** argv, const ProgramInfo& info, const ProgramFunction& program,
                   const JobFunction& job) {
  if (argc <= 1) return RunProgramMain(program);
  InstallRunCleanup();
  std::unique_ptr<JobHost> host = MakeSystemJobHost();
  return job(*host, argc, argv);
}

}  // namespace kx
