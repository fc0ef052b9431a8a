// The clone road in a real terminal: the main program hands over to the
// report program, which clones the database; the clone is opened, sorted,
// and its first record shown by the main program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/child_process.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using CloneTerminal = TerminalTest;

TEST_F(CloneTerminal, ClonedSortedAndOpened) {
  // The run passes through all three programs; a missing one is named here instead of showing up
  // later as a prompt that never comes.
  for (const char* program : {"kx-base", "kx-print", "kx-sort"}) {
    ASSERT_TRUE(std::filesystem::exists(BinDir() / program)) << program;
  }
  const std::filesystem::path data = MakeDataFolder("A");
  auto write = [&](const char* name, const std::string& bytes) {
    // The stream is a temporary, so the file is closed and complete before the terminal starts.
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 8\r\nCITY\r\n 8\r\n");
  // Two lengths of 8 make records of 16 bytes, each closed by a CR; the backslash record after
  // them ends the data.
  write("CLIENTS.DTA", "SMITH   BOSTON  \rJONES   AUSTIN  \r\\" + std::string(16, ' '));
  // An entry is two letters of NAME, two of CITY and a record number of four digits. SMITH stands
  // before JONES, so the clone is copied out of name order and the sort has something to change.
  write("CLIENTS.INX", "SMBO0001JOAU0002" + std::string(8, '\\'));
  // Field 2, then field 1: the clone holds CITY before NAME.
  write("CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  {
    TerminalSession term(data, (BinDir() / "kx-base").string());
    ASSERT_TRUE(term.started());
    // Each wait is an ASSERT because an answer typed after a missed prompt would go to the wrong
    // question.
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Line("a");
    term.Line("clients");
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F6");
    ASSERT_TRUE(term.WaitFor("Which format, or")) << term.Screen();
    term.Line("cities");
    ASSERT_TRUE(term.WaitFor("List on Printer,Screen,or Disk(P,S,D):")) << term.Screen();
    term.Line("d");
    ASSERT_TRUE(term.WaitFor("Clone, Labels, or Report (C,L,R):")) << term.Screen();
    term.Line("c");
    ASSERT_TRUE(term.WaitFor("Change any field lengths? (Y or N):")) << term.Screen();
    term.Line("y");
    ASSERT_TRUE(term.WaitFor("Which field to change:")) << term.Screen();
    term.Line("CI");
    ASSERT_TRUE(term.WaitFor("OLD LENGTH= 8. NEW LENGTH:")) << term.Screen();
    term.Line("4");
    ASSERT_TRUE(term.WaitFor("Which field to change:")) << term.Screen();
    // An empty answer ends the changes. NAME keeps its 8, so a clone record is 4 + 8 = 12 bytes.
    term.Line("");
    ASSERT_TRUE(term.WaitFor("WHICH DRIVE FOR OUTPUT (A-F):")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Name for output file:")) << term.Screen();
    term.Line("towns");
    ASSERT_TRUE(term.WaitFor("List All records or Selected (A or S):")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("TOWNS: Database created.")) << term.Screen();
    EXPECT_NE(term.Screen().find("you must sort it."), std::string::npos) << term.Screen();
    ASSERT_TRUE(term.WaitFor("Enter L,S,F, or Q:")) << term.Screen();
    term.Line("f");
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    term.Line("END");
    ASSERT_TRUE(term.WaitFor("Quit,Change file,or Resume?(Q,C,R):")) << term.Screen();
    term.Line("c");
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Line("a");
    term.Line("towns");
    // The data file already holds both records, but the new index has no entries until the sort,
    // so the count is 0.
    ASSERT_TRUE(term.WaitFor("A:TOWNS: 0 Records")) << term.Screen();
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    term.Line("SOR");
    ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();
    term.Line("NAME");
    ASSERT_TRUE(term.WaitFor("Ascending or Descending(A or D):")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("SORT FIELD # 2:")) << term.Screen();
    // No second field: the sort goes by NAME alone.
    term.Line("");
    ASSERT_TRUE(term.WaitFor("Which Drive for my work area (A-F):")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:")) << term.Screen();
    term.Line("f");
    ASSERT_TRUE(term.WaitFor("A:TOWNS: 2 Records")) << term.Screen();
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    term.Line("DIS");
    term.Line("#1");
    // JONES was copied second; as record #1 it shows that the sorted index is in use.
    ASSERT_TRUE(term.WaitFor("JONES")) << term.Screen();
    const std::string screen = term.Screen();
    // A text value is cut to its new length, "AUSTIN" to "AUST"; the asterisks of CloneValue are
    // for numeric fields.
    EXPECT_NE(screen.find("CITY         AUST"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("AUSTIN"), std::string::npos) << "CITY was cut to 4";
    EXPECT_EQ(screen.find("KX-ENDED"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace kx
