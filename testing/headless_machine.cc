/*
 * Gives a test a throwaway data root and runs programs on it inside the test's own process, with
 * typed scripts in place of a user. Run and RunChain feed the key console, RunLines and
 * RunLinesShown the line console, and RunJob goes through a HeadlessJobHost with consoles of its
 * own. These ways share the machine's drives, printer, clock and locks, so what one run leaves
 * behind is what the next one meets. The destructor removes the root.
 */
#include "testing/headless_machine.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/terminal/batch_console.h"
#include "platform/files/file_error.h"

namespace kx {

namespace {

// mkdtemp replaces the X's in the string itself, so `pattern` has to be writable and holds the
// real path afterwards.
std::filesystem::path MakeTempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// root_ is declared after the public members and so is initialized last; `drives` starts on an
// empty path and is assigned the real root in the body. The default "AB" creates the folders A and
// B under it.
HeadlessMachine::HeadlessMachine(std::string_view drives_present)
    : drives(std::filesystem::path()), root_(MakeTempRoot()) {
  drives = Drives(root_);
  for (char d : drives_present) std::filesystem::create_directory(root_ / std::string(1, d));
}

HeadlessMachine::~HeadlessMachine() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; FileExists
// tells the two apart.
std::string HeadlessMachine::ReadFile(std::string_view file) const {
  std::ifstream in(drives.Resolve(file), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void HeadlessMachine::WriteFile(std::string_view file, std::string_view bytes) const {
  std::ofstream out(drives.Resolve(file), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool HeadlessMachine::FileExists(std::string_view file) const { return drives.Exists(file); }

void HeadlessMachine::SettleLocks(const RunResult& result) {
  if (result.keys_ran_out) return;
  // A hand-over needs a target, no error and a passed context; the lock of the context's database
  // then outlives the program. Otherwise KeepOnly gets an empty name.
  const bool hands_over = !result.exit.target.empty() && result.exit.error.empty() && result.exit.pass_context;
  locks.KeepOnly(drives, hands_over ? ChainDatabase(context) : std::string_view());
}

RunResult HeadlessMachine::Run(const ProgramFunction& program, std::string_view script) {
  console.Type(script);
  RunResult result;
  try {
    result.exit = program(platform, context);
  } catch (const KeysExhausted&) {
    result.keys_ran_out = true;
  }
  SettleLocks(result);
  return result;
}

int HeadlessMachine::RunLines(const LineProgramFunction& program, std::string_view input) {
  line_console.Type(input);
  const int status = program(line_platform);
  locks.ReleaseAll();
  return status;
}

std::string HeadlessMachine::RunLinesShown(const LineProgramFunction& program, std::string_view input) {
  try {
    RunLines(program, input);
  } catch (const FileError& e) {
    return e.what();
  }
  std::string out;
  for (const std::string& line : line_console.Lines()) out += line + "\n";
  return out;
}

// The map is ordered by name, so two results compare equal whatever order the folders list their
// files in. Letters A to H without a folder are skipped.
std::map<std::string, std::string> HeadlessMachine::DriveFiles() const {
  std::map<std::string, std::string> files;
  for (char d = 'A'; d <= 'H'; ++d) {
    std::error_code error;
    if (!std::filesystem::is_directory(DrivePath(d), error)) continue;
    for (const auto& e : std::filesystem::directory_iterator(DrivePath(d))) {
      if (e.path().extension() == ".LCK") continue;
      // Read by its path: a temporary file left behind shows too.
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[std::string(1, d) + ":" + e.path().filename().string()] = bytes.str();
    }
  }
  return files;
}

namespace {

// The rewind is needed because the job left the position after its output; `f` is closed here.
std::string Contents(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Shares the machine's drives, printer, clock and locks; the consoles are declared before the
// platforms built from them.
class HeadlessJobHost : public JobHost {
 public:
  explicit HeadlessJobHost(HeadlessMachine& machine) : machine_(machine) {}
  Platform& PlatformFor(const std::filesystem::path& data) override {
    CheckData(data);
    return platform_;
  }
  LinePlatform& LinePlatformFor(const std::filesystem::path& data) override {
    CheckData(data);
    return line_platform_;
  }

 private:
  void CheckData(const std::filesystem::path& data) {
    if (!data.empty() && std::filesystem::weakly_canonical(data) != std::filesystem::weakly_canonical(machine_.root())) {
      throw JobFailure(kJobFailed, data.string() + ": no such data folder");
    }
  }

  HeadlessMachine& machine_;
  BatchConsole console_;
  BatchLineConsole line_console_;
  Platform platform_{console_,       machine_.drives, machine_.printer, machine_.clock, kMemoryBudget,
                     machine_.locks, machine_.platform.text_charset};
  LinePlatform line_platform_{line_console_, machine_.drives, machine_.printer, machine_.clock, kMemoryBudget,
                              machine_.locks};
};

}  // namespace

JobResult HeadlessMachine::RunJob(const JobFunction& job, const std::vector<std::string>& args,
                                  bool err_is_terminal) {
  HeadlessJobHost host(*this);
  host.out = std::tmpfile();
  host.err = std::tmpfile();
  host.err_is_terminal = err_is_terminal;
  std::vector<const char*> argv{"kx-job"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  JobResult result;
  // argc leaves out the closing null pointer: for {"copy"} argv is kx-job, copy, null and argc is
  // 2.
  result.status = job(host, static_cast<int>(argv.size()) - 1, argv.data());
  result.out = Contents(host.out);
  result.err = Contents(host.err);
  // The job's process has ended: its locks are gone, and a wait it was told
  // of with them.
  locks.ReleaseAll();
  locks.set_wait(std::chrono::milliseconds(0));
  return result;
}

RunResult HeadlessMachine::RunChain(const std::map<std::string, ProgramFunction>& programs,
                                    const std::string& first, std::string_view script) {
  console.Type(script);
  std::string name = first;
  // The limit of 100 programs turns two programs that hand over to each other without end into an
  // error instead of a hang.
  for (int hops = 0; hops < 100; ++hops) {
    auto it = programs.find(name);
    if (it == programs.end()) throw std::runtime_error("no program named " + name);
    last_program = name;
    RunResult result;
    try {
      result.exit = it->second(platform, context);
    } catch (const KeysExhausted&) {
      result.keys_ran_out = true;
      return result;
    }
    SettleLocks(result);
    if (result.exit.target.empty()) return result;
    if (!result.exit.pass_context) ClearContext(context);
    name = result.exit.target;
  }
  throw std::runtime_error("hand-over loop");
}

}  // namespace kx
