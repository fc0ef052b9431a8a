// Runs the real programs in a real pseudo-terminal (a detached tmux
// session): from the main program's utilities menu through copy, rename,
// merge and delete of protected databases, and back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testing/child_process.h"
#include "util/util_test_fixture.h"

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
      : socket_("kx-util-test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions_)) {
    std::string cmd = "tmux -L " + socket_ + " new-session -d -s kx -x 80 -y 25 -c '" + data.string() + "' '" +
                      program.string() + "; echo KX-ENDED; sleep 30'";
    started_ = std::system(cmd.c_str()) == 0;
  }
  ~TerminalSession() { RunCommand("tmux -L " + socket_ + " kill-server 2>/dev/null"); }
  bool started() const { return started_; }

  std::string Screen() { return RunCommand("tmux -L " + socket_ + " capture-pane -p -t kx"); }
  // Waits until the screen shows `text`; false after half a minute (a
  // sanitized build on a busy machine can take seconds to start).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Keys(const std::string& keys) { RunCommand("tmux -L " + socket_ + " send-keys -t kx " + keys); }
  void Type(const std::string& text) { Keys("-l '" + text + "'"); }
  // Waits for a question, then answers it.
  bool Answer(const std::string& question, const std::string& answer) {
    if (!WaitFor(question)) return false;
    if (!answer.empty()) Type(answer);
    Keys("Enter");
    return true;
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

TEST(KxUtilTerminal, ProtectedDatabasesThroughTheUtilitiesMenu) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-util"));
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kx-util-road-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "A");
  std::filesystem::create_directories(data / "B");
  const DatabaseBytes pay = MakeDatabase(kTwoFields, 2, "PAY", "secret");
  for (auto [ext, bytes] : {std::pair{".HDR", pay.hdr}, {".INX", pay.inx}, {".DTA", pay.dta}}) {
    std::ofstream(data / "A" / (std::string("PAY!") + ext), std::ios::binary) << bytes;
  }
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.Answer("Which drive (A-H) for the Database:", "a"));
    ASSERT_TRUE(term.Answer("Database name:", "pay!"));
    ASSERT_TRUE(term.Answer("Access Code:", "secret"));
    ASSERT_TRUE(term.WaitFor("A:PAY!: 2 Records")) << term.Screen();
    term.Keys("F8");
    ASSERT_TRUE(term.Answer("DATABASE UTILITIES", "1")) << term.Screen();

    // A backup of the open database on drive B.
    ASSERT_TRUE(term.Answer("Which drive has Database to be copied:", "a")) << term.Screen();
    ASSERT_TRUE(term.Answer("Which Database to copy:", "pay!"));
    ASSERT_TRUE(term.Answer("Copy to which drive:", "b"));
    ASSERT_TRUE(term.Answer("Name for output database:", "pay!"));
    ASSERT_TRUE(term.Answer("Access code:", "secret"));
    ASSERT_TRUE(term.Answer("Copy completed. Press (ENTER):", "")) << term.Screen();

    // The open database renamed.
    ASSERT_TRUE(term.Answer("7. Quit processing", "2")) << term.Screen();
    ASSERT_TRUE(term.Answer("Which drive has file to be renamed:", "a"));
    ASSERT_TRUE(term.Answer("Which Database to rename:", "pay!"));
    ASSERT_TRUE(term.Answer("Enter the New Name:", "salary!"));
    ASSERT_TRUE(term.Answer("Renamed to A:SALARY! Press (ENTER):", "")) << term.Screen();

    // The backup merged into it, then deleted.
    ASSERT_TRUE(term.Answer("7. Quit processing", "5")) << term.Screen();
    ASSERT_TRUE(term.Answer("What drive has database to merge into:", "a"));
    ASSERT_TRUE(term.Answer("What is the database name:", "salary!"));
    ASSERT_TRUE(term.Answer("Access code:", "secret"));
    ASSERT_TRUE(term.Answer("Which drive has second database:", "b"));
    ASSERT_TRUE(term.Answer("What is name of second database:", "pay!"));
    ASSERT_TRUE(term.Answer("It is in 'physical' sequence.", "")) << term.Screen();
    ASSERT_TRUE(term.Answer("7. Quit processing", "3")) << term.Screen();
    ASSERT_TRUE(term.Answer("Which drive has file for deletion:", "b"));
    ASSERT_TRUE(term.Answer("Which Database to delete:", "pay!"));
    ASSERT_TRUE(term.Answer("B:PAY! is DELETED Press (ENTER):", "")) << term.Screen();

    // Back in the main program, which follows the new name.
    ASSERT_TRUE(term.Answer("7. Quit processing", "6")) << term.Screen();
    EXPECT_TRUE(term.WaitFor("A:SALARY!: 4 Records")) << term.Screen();
    EXPECT_EQ(term.Screen().find("KX-ENDED"), std::string::npos) << term.Screen();
  }
  EXPECT_FALSE(std::filesystem::exists(data / "A" / "PAY!.HDR"));
  EXPECT_FALSE(std::filesystem::exists(data / "B" / "PAY!.HDR"));
  EXPECT_FALSE(std::filesystem::exists(data / "B" / "PAY!.DTA"));
  EXPECT_EQ(ReadAll(data / "A" / "SALARY!.HDR"), pay.hdr);
  // The two records twice over, each scrambled with its new number.
  std::string merged = ReadAll(data / "A" / "SALARY!.DTA");
  const ScrambleKey key = DeriveKey("secret");
  for (size_t at = 0, r = 1; at < merged.size(); at += 15, ++r) {
    Unscramble(merged.data() + at, 15, static_cast<uint16_t>(r), key);
  }
  std::string plain = pay.dta;
  for (size_t at = 0, r = 1; at < plain.size(); at += 15, ++r) {
    Unscramble(plain.data() + at, 15, static_cast<uint16_t>(r), key);
  }
  EXPECT_EQ(merged, plain.substr(0, 30) + plain);
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace kx
