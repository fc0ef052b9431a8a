// Runs the real kx-label binary: in a real terminal (a tmux session), and
// with its answers coming through a pipe.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/child_process.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

// Gives each test a fresh data directory holding a drive B folder with one small list file. Both
// tests feed the program the same answers, one by typing and one through a pipe, and compare the
// printer file LPT1.PRN with the same expected bytes.
class KxLabelProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = BinDir() / "kx-label";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
    data_ = std::filesystem::temp_directory_path() / ("kx-label-" + std::to_string(::getpid()));
    // The path depends only on the process id, so tests run in one process share it and must start
    // from an empty directory.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_ / "B");
    // Labels start every three lines, so the program finds the height itself and the answers hold
    // none for it.
    std::ofstream(data_ / "B" / "ONEUP.LST", std::ios::binary)
        << "SMITH\r\nBOSTON\r\n\r\nJONES\r\nDALLAS\r\n\r\nADAMS\r\nAUSTIN\r\n\r\n\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(data_); }

  // First column 3 gives two leading blanks, and columns 3 and 13 make labels 10 wide. The blank
  // row keeps one blank of its last label: 2 + 10 + 10 + 1 = 23.
  static std::string Expected() {
    return "  SMITH     JONES     ADAMS\r\n"
           "  BOSTON    DALLAS    AUSTIN\r\n" +
           std::string(23, ' ') + "\r\n";
  }
  std::filesystem::path program_;
  std::filesystem::path data_;
};

TEST_F(KxLabelProgram, PrintsThreeAcrossInARealTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  {
    TerminalSession term(data_, program_.string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has Labels list file?")) << term.Screen();
    term.Line("b");
    ASSERT_TRUE(term.WaitFor("example:  ONEUP.LST")) << term.Screen();
    // The drive listing pads the base name to eight characters, hence three blanks before the dot.
    EXPECT_NE(term.Screen().find("ONEUP   .LST"), std::string::npos) << term.Screen();
    term.Line("oneup.lst");
    ASSERT_TRUE(term.WaitFor("How many labels across the page?")) << term.Screen();
    bool first = true;
    // Three across, first columns 3 and 13, start label 1, one copy.
    for (const char* answer : {"3", "3", "13", "1", "1"}) {
      if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      first = false;
      term.Line(answer);
    }
    ASSERT_TRUE(term.WaitFor("type 'A' to get an Alignment pattern:")) << term.Screen();
    term.Line("L");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    // What the program wrote stays in the terminal after it ends.
    EXPECT_NE(term.Screen().find("Press (Esc) to stop printing"), std::string::npos) << term.Screen();
  }
  EXPECT_EQ(ReadAll(data_ / "LPT1.PRN"), Expected());
}

TEST_F(KxLabelProgram, ReadsItsAnswersFromAPipe) {
  // The program's output goes to out.txt, so RunCommand gets only the echoed status, which is that
  // of the pipeline's last command, the program.
  std::string command = "cd '" + data_.string() + "' && printf 'B\\nONEUP.LST\\n3\\n3\\n13\\n1\\n1\\nL\\n' | '" +
                        program_.string() + "' > out.txt 2>&1; echo $?";
  EXPECT_EQ(RunCommand(command), "0\n");
  EXPECT_EQ(ReadAll(data_ / "LPT1.PRN"), Expected());
  std::string screen = ReadAll(data_ / "out.txt");
  EXPECT_NE(screen.find("Press (Esc) to stop printing"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\x1b[?1049h"), std::string::npos) << "no full-screen mode";
}

}  // namespace
}  // namespace kx
