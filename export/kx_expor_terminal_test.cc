// Runs the real programs in a real pseudo-terminal (a detached tmux
// session): from the main program's utilities menu to the export program and
// back, typed as a person would.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
      : socket_("kx-expor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions_)) {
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
  void Answer(const std::string& text) {
    if (!text.empty()) Type(text);
    Keys("Enter");
  }

 private:
  static inline int sessions_ = 0;
  std::string socket_;
  bool started_ = false;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(KxExporTerminal, ExportFromTheUtilitiesMenuAndBack) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "tmux is not installed";
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-expor"));
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kx-expor-term-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "A");
  std::filesystem::create_directories(data / "B");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 6\r\nAMT#\r\n 5\r\n");
  write("CLIENTS.DTA", "SMITH 12.50\rADAMS 0.25 \r\\" + std::string(11, ' '));
  write("CLIENTS.INX", "AD0.0002SM120001" + std::string(8, '\\'));
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Answer("a");
    ASSERT_TRUE(term.WaitFor("Database name:")) << term.Screen();
    term.Answer("clients");
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F8");
    ASSERT_TRUE(term.WaitFor("4. Export a database")) << term.Screen();
    term.Answer("4");
    ASSERT_TRUE(term.WaitFor("Which drive has input Database:")) << term.Screen();
    term.Answer("a");
    ASSERT_TRUE(term.WaitFor("Name of Database:")) << term.Screen();
    term.Answer("clients");
    ASSERT_TRUE(term.WaitFor("(M,V,D,T):")) << term.Screen();
    EXPECT_NE(term.Screen().find("Export to MailMerge, Visicalc,"), std::string::npos) << term.Screen();
    term.Answer("m");
    ASSERT_TRUE(term.WaitFor("Which drive for output file:")) << term.Screen();
    term.Answer("b");
    ASSERT_TRUE(term.WaitFor("Put output disk in B: & Press (ENTER):")) << term.Screen();
    term.Answer("");
    ASSERT_TRUE(term.WaitFor("File B:CLIENTS.WS is created.")) << term.Screen();
    term.Answer("");
    // Back in the main program with its database loaded.
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    EXPECT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    EXPECT_EQ(term.Screen().find("KX-ENDED"), std::string::npos) << term.Screen();
  }
  EXPECT_EQ(ReadAll(data / "B" / "CLIENTS.WS"), "\"ADAMS\",.25\r\n\"SMITH\",12.5\r\n");
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace kx
