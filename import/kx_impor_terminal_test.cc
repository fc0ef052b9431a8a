// Runs the real kx-impor binary in a real pseudo-terminal (a detached tmux
// session) and types what a person would.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/header_file.h"
#include "common/record_file.h"
#include "platform/drives.h"
#include "testing/child_process.h"

namespace kx {
namespace {

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

class TerminalSession {
 public:
  TerminalSession(const std::filesystem::path& data, const std::filesystem::path& program)
      : socket_("kx-impor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions_)) {
    std::string cmd = "tmux -L " + socket_ + " new-session -d -s kx -x 80 -y 25 -c '" + data.string() + "' '" +
                      program.string() + "; echo KX-ENDED; sleep 30'";
    started_ = std::system(cmd.c_str()) == 0;
  }
  ~TerminalSession() { RunCommand("tmux -L " + socket_ + " kill-server 2>/dev/null"); }
  bool started() const { return started_; }

  std::string Screen() { return RunCommand("tmux -L " + socket_ + " capture-pane -p -t kx"); }
  // Waits until the screen shows `text`; false after half a minute.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Keys(const std::string& keys) { RunCommand("tmux -L " + socket_ + " send-keys -t kx " + keys); }
  void Type(const std::string& text) { Keys("-l '" + text + "'"); }

 private:
  static inline int sessions_ = 0;
  std::string socket_;
  bool started_ = false;
};

TEST(KxImporTerminal, ImportsIntoAProtectedDatabase) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = BinDir() / "kx-impor";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kx-impor-term-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "A");
  std::filesystem::create_directories(data / "B");
  const std::vector<FieldDef> fields = {{"NAME", 8}, {"CITY", 12}};
  std::ofstream(data / "A" / "PAY!.HDR", std::ios::binary) << FormatHeader(fields, DeriveKey("KEY9"));
  std::ofstream(data / "B" / "NAMES.WS", std::ios::binary) << "\"SMITH\",\"BOSTON, MA\"\r\n\"JONES\",\"AUSTIN\"\r\n";
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has the input file:")) << term.Screen();
    EXPECT_NE(term.Screen().find("\u2551             KX-IMPOR              \u2551"), std::string::npos)
        << term.Screen();
    for (const char* answer : {"b", "names.ws", "a", "pay!"}) {
      term.Type(answer);
      term.Keys("Enter");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("Access code:")) << term.Screen();
    term.Type("KEY9");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("of the input file? (1,2,3):")) << term.Screen();
    term.Type("1");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    // The report stays in the terminal after the program has ended, with the
    // answers as typed and no trace of the code.
    const std::string screen = term.Screen();
    for (const char* line : {"What's the database name:pay!", "Access code:....", "File B:NAMES.WS",
                             "database A:PAY!", "Records imported: 2"}) {
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
    EXPECT_EQ(screen.find("KEY9"), std::string::npos) << screen;
  }
  Drives drives(data);
  RecordFile records;
  records.Open(drives, "A:PAY!", ".DTA", 21, DeriveKey("KEY9"));
  EXPECT_EQ(records.Read(1), "SMITH   BOSTON, MA  \r");
  EXPECT_EQ(records.Read(2), "JONES   AUSTIN      \r");
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace kx
