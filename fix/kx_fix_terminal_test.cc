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

}  // namespace
}  // namespace kx
