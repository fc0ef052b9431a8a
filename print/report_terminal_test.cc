// A printed report in a real pseudo-terminal (a detached tmux session): from
// the main program to the report program, which prints a stored format with
// subtotals to the printer, the file LPT1.PRN of the data folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using ReportTerminal = TerminalTest;

// Types each answer and Enter, a little apart; the caller then waits for
// the question that follows the last.
void Answer(TerminalSession& term, std::initializer_list<const char*> answers) {
  bool first = true;
  for (const char* answer : answers) {
    // The pause stands between answers, not before the first, since the caller has already waited
    // for that question.
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first = false;
    // An empty answer types nothing and sends Enter alone.
    if (*answer) term.Type(answer);
    term.Keys("Enter");
  }
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST_F(ReportTerminal, PrintedReportWithSubtotalsGoesToThePrinterFile) {
  const std::filesystem::path program = BinDir() / "kx-base";
  // Checked up front, so that a report program not built fails here and not as a wait that runs
  // out after F6.
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-print"));
  const std::filesystem::path data = MakeDataFolder("A");
  auto write = [&](const char* name, const std::string& bytes) {
    // The stream is a temporary, so each file is closed and complete before the session starts.
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 8\r\nCITY\r\n 8\r\nAMOUNT#\r\n 6\r\n");
  // A record is 8 + 8 + 6 = 22 characters and a carriage return; the closing backslash with 22
  // blanks has the same 23 bytes.
  write("CLIENTS.DTA", "SMITH   BOSTON  12.5  \rJONES   AUSTIN  3     \r\\" + std::string(22, ' '));
  // An entry is the first two characters of each field and a four-digit record number: SM, BO, 12,
  // 0001. Ten backslashes fill one more entry.
  write("CLIENTS.INX", "SMBO120001JOAU3 0002" + std::string(10, '\\'));
  write("AMOUNTS.RPT", ":CLIENTS\r\n 1\r\n 2\r\n 3\r\n");
  {
    // The printer is the file LPT1.PRN, whatever the environment says.
    TerminalSession term(data, "env -u KX_PRINTER " + program.string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    Answer(term, {"a", "clients"});
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F6");
    ASSERT_TRUE(term.WaitFor("Which format, or Press [ENTER]:")) << term.Screen();
    Answer(term, {"amounts"});
    ASSERT_TRUE(term.WaitFor("List on Printer,Screen,or Disk(P,S,D):")) << term.Screen();
    Answer(term, {"p"});
    ASSERT_TRUE(term.WaitFor("Shall I print an alignment pattern?")) << term.Screen();
    EXPECT_NE(term.Screen().find("Please setup your printer."), std::string::npos) << term.Screen();
    Answer(term, {"n"});
    ASSERT_TRUE(term.WaitFor("press [Enter] for no subtotals:")) << term.Screen();
    // CI selects CITY, so the change from BOSTON to AUSTIN closes a group after one record.
    Answer(term, {"CI"});
    ASSERT_TRUE(term.WaitFor("List All records or Selected (A or S):")) << term.Screen();
    Answer(term, {"a"});
    ASSERT_TRUE(term.WaitFor("Enter L,S,F, or Q:")) << term.Screen();
    Answer(term, {"q"});
    // Wait for the end before the session is destroyed, so that the printer file is read only
    // after Quit has gone through.
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  }
  const std::string printed = ReadAll(data / "LPT1.PRN");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(printed.substr(start, end - start));
  }
  // The loop leaves start just past the last line end; bytes after it would be in no element of
  // lines.
  EXPECT_EQ(start, printed.size()) << "the page ends with a line end";
  ASSERT_EQ(lines.size(), 66u) << printed;
  // The report is 9 + 9 + 7 = 25 columns wide, so the title stands at (25 - 7) / 2 = 9 blanks.
  EXPECT_EQ(lines[0], "\x12" + Blanks(9) + "CLIENTS");
  // MM-DD-YYYY AT HH:MM, then the page number at column 22.
  ASSERT_EQ(lines[1].size(), 28u) << lines[1];
  // The clock is the real one, so only the text around the ten-character date and five-character
  // time is compared.
  EXPECT_EQ(lines[1].substr(10, 4), " AT ");
  EXPECT_EQ(lines[1].substr(19), "  Page 1 ");
  // The sums are spelled out, not built with TotalLine: 7 blanks fill the name to 14, one
  // separates, and 8 lead 12.50, which makes 16.
  const std::vector<std::string> expected = {
      "",
      "NAME     CITY     AMOUNT ",
      "-------- -------- ------ ",
      "SMITH    BOSTON     12.5 ",
      "..Subtotals for 1 records..",
      "AMOUNT#" + Blanks(16) + "12.50 ",
      "",
      "JONES    AUSTIN        3 ",
      "",
      "..Subtotals for 1 records..",
      "AMOUNT#" + Blanks(17) + "3.00 ",
      "",
      Blanks(23) + "TOTAL",
      std::string(28, '-'),
      "AMOUNT#" + Blanks(16) + "15.50 ",
      "Printed 2 of the 2 records.",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[2 + i], expected[i]) << "line " << 3 + i;
  // The 16 expected lines end at index 17; the other 48 are the page fill.
  for (size_t l = 2 + expected.size(); l < lines.size(); ++l) EXPECT_EQ(lines[l], "") << "line " << l + 1;
}

}  // namespace
}  // namespace kx
