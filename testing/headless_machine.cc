#include "testing/headless_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/file_error.h"

namespace kx {

namespace {

std::filesystem::path MakeTempRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

HeadlessMachine::HeadlessMachine(std::string_view drives_present)
    : drives(std::filesystem::path()), root_(MakeTempRoot()) {
  drives = Drives(root_);
  for (char d : drives_present) std::filesystem::create_directory(root_ / std::string(1, d));
}

HeadlessMachine::~HeadlessMachine() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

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

RunResult HeadlessMachine::RunChain(const std::map<std::string, ProgramFunction>& programs,
                                    const std::string& first, std::string_view script) {
  console.Type(script);
  std::string name = first;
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
