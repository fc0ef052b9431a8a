// Runs the real programs in a real pseudo-terminal (a detached tmux
// session): from the main program's utilities menu to the export program and
// back, typed as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/child_process.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using KxExporTerminal = TerminalTest;

// CLIENTS has two fields of width 6 and 5, so a record is 11 characters and a closing return, 12
// bytes. The screens must come in this order, and WaitFor holds back each answer until its
// question is on the screen. A key sent earlier could reach the wrong question, or the wrong one
// of the two programs.
TEST_F(KxExporTerminal, ExportFromTheUtilitiesMenuAndBack) {
  const std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-expor"));
  const std::filesystem::path data = MakeDataFolder("AB");
  auto write = [&](const char* name, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // program starts. Binary mode keeps each return and line feed as written.
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 6\r\nAMT#\r\n 5\r\n");
  // SMITH is record 1 and ADAMS record 2. The backslash with 11 spaces fills one more 12-byte
  // record and ends the data.
  write("CLIENTS.DTA", "SMITH 12.50\rADAMS 0.25 \r\\" + std::string(11, ' '));
  // An entry is the first two characters of each field and a four-digit record number: "AD", "0."
  // and "0002" lead to ADAMS. ADAMS is listed first although it is stored second, so the output
  // shows which order was followed.
  write("CLIENTS.INX", "AD0.0002SM120001" + std::string(8, '\\'));
  {
    TerminalSession term(data, program.string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Database name:")) << term.Screen();
    term.Line("clients");
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F8");
    ASSERT_TRUE(term.WaitFor("4. Export a database")) << term.Screen();
    term.Line("4");
    ASSERT_TRUE(term.WaitFor("Which drive has input Database:")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Name of Database:")) << term.Screen();
    term.Line("clients");
    ASSERT_TRUE(term.WaitFor("(M,V,D,T,C):")) << term.Screen();
    EXPECT_NE(term.Screen().find("Export to MailMerge, Visicalc,"), std::string::npos) << term.Screen();
    term.Line("m");
    ASSERT_TRUE(term.WaitFor("Which drive for output file:")) << term.Screen();
    term.Line("b");
    ASSERT_TRUE(term.WaitFor("Put output disk in B: & Press (ENTER):")) << term.Screen();
    term.Line("");
    ASSERT_TRUE(term.WaitFor("File B:CLIENTS.WS is created.")) << term.Screen();
    term.Line("");
    // Back in the main program with its database loaded.
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    EXPECT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    EXPECT_EQ(term.Screen().find("KX-ENDED"), std::string::npos) << term.Screen();
  }
  // Index order puts ADAMS first. Amounts lose their needless zeros: 0.25 becomes .25 and 12.50
  // becomes 12.5.
  EXPECT_EQ(ReadAll(data / "B" / "CLIENTS.WS"), "\"ADAMS\",.25\r\n\"SMITH\",12.5\r\n");
}

// The real program takes the character set of its exports from the locale,
// or from KX_CHARSET when it is set.
TEST_F(KxExporTerminal, ExportFollowsTheLocaleUnlessTheSettingSaysOtherwise) {
  const std::filesystem::path program = Program("kx-expor");
  struct Case {
    const char* environment;
    std::string text;
  };
  // The stored bytes 82, A3 and A4 are the accented letters in code page 437. The second and
  // fourth cases set locale and KX_CHARSET against each other, and the setting wins both ways. The
  // literals are split before "ez" because a hex escape would take the "e" as one more digit.
  const Case cases[] = {
      {"unset KX_CHARSET; export LC_ALL=C.UTF-8", "Jos\u00e9 N\u00fa\u00f1ez12.50\r\n"},
      {"export LC_ALL=C.UTF-8 KX_CHARSET=CP437", "Jos\x82 N\xA3\xA4" "ez12.50\r\n"},
      {"unset KX_CHARSET; export LC_ALL=C", "Jos\x82 N\xA3\xA4" "ez12.50\r\n"},
      {"export LC_ALL=C KX_CHARSET=UTF-8", "Jos\u00e9 N\u00fa\u00f1ez12.50\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::filesystem::path data = MakeDataFolder("AB");
    std::ofstream(data / "A" / "NAMES.HDR", std::ios::binary) << "NAME\r\n 10\r\nAMT#\r\n 5\r\n";
    // The name fills its 10 characters exactly, so the amount follows with no space between.
    std::ofstream(data / "A" / "NAMES.DTA", std::ios::binary) << "Jos\x82 N\xA3\xA4" "ez12.50\r\\" + std::string(15, ' ');
    std::ofstream(data / "A" / "NAMES.INX", std::ios::binary) << "Jo120001" + std::string(8, '\\');
    {
      // The settings run in the same shell command ahead of the program, which therefore inherits
      // them.
      TerminalSession term(data, std::string(c.environment) + "; " + program.string());
      ASSERT_TRUE(term.started());
      ASSERT_TRUE(term.WaitFor("Which drive has input Database:")) << term.Screen();
      term.Line("a");
      ASSERT_TRUE(term.WaitFor("Name of Database:")) << term.Screen();
      term.Line("names");
      ASSERT_TRUE(term.WaitFor("(M,V,D,T,C):")) << term.Screen();
      term.Line("t");
      ASSERT_TRUE(term.WaitFor("Which drive for output file:")) << term.Screen();
      term.Line("b");
      // The text format has no pause for changing the disk, so the file is made as soon as the
      // drive is given.
      ASSERT_TRUE(term.WaitFor("File B:NAMES.TXT is created.")) << term.Screen();
    }
    EXPECT_EQ(ReadAll(data / "B" / "NAMES.TXT"), c.text);
  }
}

}  // namespace
}  // namespace kx
