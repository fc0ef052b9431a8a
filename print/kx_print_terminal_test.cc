// Runs the real programs in a real pseudo-terminal (a detached tmux session):
// from the main program to the report program and back, as a person would.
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

using KxPrintTerminal = TerminalTest;

// Types each answer and Enter, a moment apart; the caller then waits for
// the question that follows the last.
void Answer(TerminalSession& term, std::initializer_list<const char*> answers) {
  // Pauses between the answers only: none before the first, whose question the caller has already
  // waited for.
  bool first = true;
  for (const char* answer : answers) {
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first = false;
    term.Line(answer);
  }
}

TEST_F(KxPrintTerminal, DefineSaveAndListThenBackToTheMainProgram) {
  const std::filesystem::path program = BinDir() / "kx-base";
  // The main program starts kx-print during the test, so a missing binary is reported here and not
  // as a timeout later.
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-print"));
  const std::filesystem::path data = MakeDataFolder("A");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the program starts. Binary mode keeps the line ends as written.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 8\r\nCITY\r\n 8\r\nAMOUNT#\r\n 6\r\n");
  // Each record is 8 + 8 + 6 = 22 characters and a carriage return; the closing entry, a backslash
  // and 22 blanks, has the same 23.
  write("CLIENTS.DTA", "SMITH   BOSTON  12.5  \rJONES   AUSTIN  3     \r\\" + std::string(22, ' '));
  // An entry is the first two characters of each field and a four-digit record number: SM, BO, 12
  // and 0001. Ten backslashes, one entry's length, close the index.
  write("CLIENTS.INX", "SMBO120001JOAU3 0002" + std::string(10, '\\'));
  {
    // The inner block ends the session before the saved format is read.
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    Answer(term, {"a", "clients"});
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F6");
    // No format on the drive yet: straight to the definition screen.
    ASSERT_TRUE(term.WaitFor("Column= 0. Field to List, or action:")) << term.Screen();
    // Field names may be shortened: NA finds NAME and AM finds AMOUNT#. The empty answer ends the
    // definition.
    Answer(term, {"NA", "AM", "(AMOUNT#*2)TWICE:8.1", ""});
    ASSERT_TRUE(term.WaitFor("Title of Report:")) << term.Screen();
    Answer(term, {"CLIENTS"});
    ASSERT_TRUE(term.WaitFor("Save this report format?")) << term.Screen();
    Answer(term, {"y", "amounts"});
    ASSERT_TRUE(term.WaitFor("List on Printer,Screen,or Disk(P,S,D):")) << term.Screen();
    Answer(term, {"s"});
    ASSERT_TRUE(term.WaitFor("press [Enter] for no subtotals:")) << term.Screen();
    Answer(term, {""});
    ASSERT_TRUE(term.WaitFor("List All records or Selected (A or S):")) << term.Screen();
    Answer(term, {"a"});
    ASSERT_TRUE(term.WaitFor("End of detail list. Press [ENTER]:")) << term.Screen();
    const std::string report = term.Screen();
    EXPECT_NE(report.find("NAME     AMOUNT TWICE"), std::string::npos) << report;
    // 12.5 * 2 = 25.0, and for JONES 3 * 2 = 6.0, both with the one decimal of TWICE:8.1.
    EXPECT_NE(report.find("SMITH      12.5    25.0"), std::string::npos) << report;
    EXPECT_NE(report.find("JONES         3     6.0"), std::string::npos) << report;
    Answer(term, {""});
    ASSERT_TRUE(term.WaitFor("Enter L,S,F, or Q:")) << term.Screen();
    EXPECT_NE(term.Screen().find("(L)List (S)Sort (F)kx-Base (Q)Quit"), std::string::npos) << term.Screen();
    Answer(term, {"f"});
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    // KX-ENDED appears when a program ends without a successor, so its absence shows that the
    // return was a hand-over.
    EXPECT_EQ(term.Screen().find("KX-ENDED"), std::string::npos) << term.Screen();
  }
  // The fields are stored by number, not as typed: NAME is 1 and AMOUNT# is 3. The colon starts
  // the title line.
  EXPECT_EQ(ReadAll(data / "A" / "AMOUNTS.RPT"), ":CLIENTS\r\n 1\r\n 3\r\n(AMOUNT#*2)TWICE:8.1\r\n");
}

// Started on its own, kx-print has no chain context and therefore no database; after the message
// it ends without going to another program.
TEST_F(KxPrintTerminal, StartedByAPersonSaysHowItIsReached) {
  const std::filesystem::path data = MakeDataFolder("A");
  {
    TerminalSession term(data, BinDir() / "kx-print");
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("KX-PRINT is reached from KX-BASE with the LIS command.")) << term.Screen();
    Answer(term, {""});
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  }
}

}  // namespace
}  // namespace kx
