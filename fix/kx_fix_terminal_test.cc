// Runs the real kx-fix binary in a real pseudo-terminal (a detached tmux
// session) on a damaged database, then opens the repaired database in the
// real kx-base.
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
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using KxFixTerminal = TerminalTest;

TEST_F(KxFixTerminal, RepairsADamagedDatabaseThatTheMainProgramThenOpens) {
  const std::filesystem::path fix = BinDir() / "kx-fix", base = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(fix)) << fix;
  ASSERT_TRUE(std::filesystem::exists(base)) << base;
  const std::filesystem::path data = MakeDataFolder("A");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  // Record 2 begins with a backslash: every reader stops there, so the main
  // program sees one record of three.
  write("CLIENTS.HDR", "NAME\r\n 8\r\nCITY\r\n 8\r\n");
  write("CLIENTS.DTA", "SMITH   BOSTON  \r\\ONES   AUSTIN  \rADAMS   CHICAGO \r\\" + std::string(16, ' '));
  write("CLIENTS.INX", "SMBO0001" + std::string(8, '\\'));
  {
    TerminalSession term(data, fix);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has the Database:")) << term.Screen();
    const std::string title = "\u2551               KX-FIX              \u2551";
    EXPECT_NE(term.Screen().find(title), std::string::npos) << term.Screen();
    term.Type("a");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("Enter the database name:")) << term.Screen();
    term.Type("clients");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    const std::string screen = term.Screen();
    EXPECT_NE(screen.find("   Fixed a record at # 2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Endfile written at # 4"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" 3 index records created."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Index created successfully."), std::string::npos) << screen;
  }
  EXPECT_EQ(ReadAll(data / "A" / "CLIENTS.INX"), "SMBO0001@OAU0002ADCH0003\\\\  0004");
  {
    TerminalSession term(data, base);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    for (const char* answer : {"a", "clients"}) {
      term.Type(answer);
      term.Keys("Enter");
    }
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 3 Records")) << term.Screen();
    term.Keys("F4");
    term.Type("#2");
    term.Keys("Enter");
    EXPECT_TRUE(term.WaitFor("NAME         @ONES")) << term.Screen();
  }
}

// Ctrl-Z in the middle of an access code, then fg in the shell: the rest of
// the code is typed after the program took the terminal back, and no
// character of it is ever shown. While the program is stopped the shell has
// its terminal as it was (echo, line wrapping); once continued, the program
// has its own again.
TEST_F(KxFixTerminal, TheAccessCodeStaysHiddenAcrossAStopAndContinue) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
  const std::filesystem::path fix = Program("kx-fix");
  const std::filesystem::path data = MakeDataFolder("A");
  std::ofstream(data / "A" / "SECRET!.HDR", std::ios::binary) << "NAME\r\n 8\r\n";
  {
    // A shell with job control, as a user has it.
    TerminalSession term(data, "env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("$")) << term.Screen();
    term.Line(fix.string());
    ASSERT_TRUE(term.WaitFor("Which drive has the Database:")) << term.Screen();
    term.Line("A");
    ASSERT_TRUE(term.WaitFor("Enter the database name:")) << term.Screen();
    term.Line("SECRET!");
    ASSERT_TRUE(term.WaitFor("Access code:")) << term.Screen();
    EXPECT_EQ(Trimmed(term.Query("#{wrap_flag}")), "0") << "the program turned line wrapping off";
    term.Type("QZ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.Keys("C-z");
    ASSERT_TRUE(term.WaitFor("Stopped")) << term.Screen();
    EXPECT_EQ(Trimmed(term.Query("#{wrap_flag}")), "1") << "the shell has line wrapping back";
    term.Line("fg");
    // The shell names the job it continues; give the program a moment to
    // take the terminal again before the rest of the code is typed.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Trimmed(term.Query("#{wrap_flag}")), "0") << "the program has line wrapping off again";
    term.Type("XJWK");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string screen = term.Screen();
    EXPECT_EQ(screen.find("XJWK"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("QZ"), std::string::npos) << screen;
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("Security code incorrect.")) << term.Screen();
    screen = term.Screen();
    for (const char* part : {"QZ", "XJWK", "XJ", "WK"}) EXPECT_EQ(screen.find(part), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace kx
