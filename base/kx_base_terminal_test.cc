// Runs the real kx-base binary in a real pseudo-terminal (a detached tmux
// session) and types what a person would.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/scrambler.h"
#include "testing/child_process.h"
#include "testing/sample_database.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using KxBaseTerminal = TerminalTest;

// Covers the whole way from an empty folder to a saved database. A second process on the same
// folder then shows that the files alone are enough to load it.
TEST_F(KxBaseTerminal, DefineAndReopenADatabase) {
  std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  std::filesystem::path data = MakeDataFolder("AB");
  {
    // The block destroys this session before the files are read and before the second one starts.
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Type("a");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("Database name:")) << term.Screen();
    term.Type("clients");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("CLIENTS IS A NEW FILE")) << term.Screen();
    term.Type("y");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("KEY FIELD NAME:")) << term.Screen();
    // Three pairs of name and length; the empty name at the end closes the list.
    for (const char* answer : {"NAME", "15", "CITY", "10", "ZIP", "5", ""}) {
      term.Type(answer);
      term.Keys("Enter");
      // The same questions come up for each field and the old ones stay on the screen, so waiting
      // for their text could match an earlier one. A fixed pause takes its place.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("Is this all correct?")) << term.Screen();
    term.Type("y");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 0 Records")) << term.Screen();
    ASSERT_TRUE(term.WaitFor("[F10] END or change database")) << term.Screen();
    // Escape at the command question shows the menu again.
    term.Keys("Escape");
    // The menu's question was already there before the Escape, so without this pause the wait
    // could succeed on the old screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
    EXPECT_EQ(term.Screen().find("KX-ENDED"), std::string::npos) << term.Screen();
  }
  // Each field is a line with its name and a line with its length after a blank, both ended by CR
  // and LF.
  EXPECT_EQ(ReadAll(data / "A" / "CLIENTS.HDR"), "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  // A new index holds nothing but end marks, which is why the menu counts 0 records.
  EXPECT_EQ(ReadAll(data / "A" / "CLIENTS.INX"), std::string(255, '\\'));
  EXPECT_TRUE(std::filesystem::exists(data / "A" / "CLIENTS.DTA"));

  // Started again, the program lists the database and loads it.
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Type("a");
    term.Keys("Enter");
    // Nothing has been typed as a name yet, so this text can only come from the list of databases.
    ASSERT_TRUE(term.WaitFor("CLIENTS")) << term.Screen();
    term.Type("clients");
    term.Keys("Enter");
    EXPECT_TRUE(term.WaitFor("A:CLIENTS: 0 Records")) << term.Screen();
  }
}

// Follows the hand-over in both directions: the base starts the sort, and the sort starts the base
// again with the database already chosen.
TEST_F(KxBaseTerminal, SortHandsOverToTheSortProgramAndBack) {
  std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-sort"));
  std::filesystem::path data = MakeDataFolder("A");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 8\r\nCITY\r\n 8\r\n");
  // Each record takes 17 bytes, two fields of 8 and a CR. The last 17 bytes start with a backslash
  // and hold no record.
  write("CLIENTS.DTA", "SMITH   BOSTON  \rJONES   AUSTIN  \rADAMS   CHICAGO \r\\" + std::string(16, ' '));
  // An entry is the first two letters of each field and a four-digit data record number: SMITH in
  // BOSTON as record 1 gives SMBO0001. Eight backslashes form the end entry.
  write("CLIENTS.INX", "SMBO0001JOAU0002ADCH0003" + std::string(8, '\\'));
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    for (const char* answer : {"a", "clients"}) {
      term.Type(answer);
      term.Keys("Enter");
    }
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 3 Records")) << term.Screen();
    term.Keys("F7");
    ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();
    for (const char* answer : {"CITY", "A", "", "A"}) {
      term.Type(answer);
      term.Keys("Enter");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:")) << term.Screen();
    term.Type("f");
    term.Keys("Enter");
    // No drive or name is typed here: the returning base loads the database by itself.
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 3 Records")) << term.Screen();
    term.Keys("F4");
    // JONES is data record 2 but stands first by city, so getting it for #1 shows that the base
    // has read the sorted index.
    term.Type("#1");
    term.Keys("Enter");
    EXPECT_TRUE(term.WaitFor("NAME         JONES")) << term.Screen();
  }
  // The order is now AUSTIN, BOSTON, CHICAGO. The numbers still name the same data records, since
  // only the index was rearranged, and the end entry is three backslashes filled up with blanks.
  EXPECT_EQ(ReadAll(data / "A" / "CLIENTS.INX"), "JOAU0002SMBO0001ADCH0003\\\\\\     ");
  EXPECT_FALSE(std::filesystem::exists(data / "A" / "SORTWORK.$$$"));
}

// The name SEC! makes the program ask for an access code before it loads. The files are compared
// byte for byte with copies taken before the run.
TEST_F(KxBaseTerminal, WrongAccessCodeEndsTheProgramAndWritesNothing) {
  std::filesystem::path program = BinDir() / "kx-base";
  std::filesystem::path data = MakeDataFolder("A");
  // "Y" is of one of the key classes under which this header's length lines
  // read as lengths.
  WriteSampleDatabase(data / "A", "SEC!", {{"NAME", 20}, {"CITY", 15}}, {{"SMITH", "BOSTON"}, {"JONES", "DENVER"}},
                      "Zq7xWv3Kp");
  std::map<std::string, std::string> before;
  for (const char* ext : {".HDR", ".DTA", ".INX"}) before[ext] = ReadAll(data / "A" / (std::string("SEC!") + ext));
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    for (const char* answer : {"a", "sec!"}) {
      term.Type(answer);
      term.Keys("Enter");
    }
    ASSERT_TRUE(term.WaitFor("Access Code:")) << term.Screen();
    term.Type("Y");
    term.Keys("Enter");
    // Had the code opened the database, these keys would add a record.
    term.Type("ADD");
    term.Keys("Enter");
    term.Type("X");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    EXPECT_NE(term.Screen().find("The access code does not open A:SEC!."), std::string::npos) << term.Screen();
    // The menu's first line holds this word, so its absence shows that no menu stands on the last
    // screen.
    EXPECT_EQ(term.Screen().find("Records"), std::string::npos) << term.Screen();
  }
  for (const auto& [ext, bytes] : before) EXPECT_EQ(ReadAll(data / "A" / ("SEC!" + ext)), bytes) << ext;
  EXPECT_FALSE(std::filesystem::exists(data / "A" / "SEC!.KEY"));
}

// A key the code page lacks is refused with the bell and, for a terminal
// without sound, a flash of the screen.
TEST_F(KxBaseTerminal, ARefusedKeyRingsAndFlashes) {
  std::filesystem::path program = BinDir() / "kx-base";
  std::filesystem::path data = MakeDataFolder("A");
  const std::filesystem::path log = data / "terminal.log";
  {
    // The terminal's own flash sequence, as its description gives it.
    TerminalSession term(data, "tput flash > flash.cap; " + program.string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    // Logging begins once the question is up, so a bell or flash in the log comes after it.
    term.LogOutput(log);
    term.Type("\u0141");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    term.Type("a");
    // Only the "a" follows the prompt: the refused key left no character in the answer.
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:a")) << term.Screen();
  }
  const std::string flash = ReadAll(data / "flash.cap");
  ASSERT_FALSE(flash.empty()) << "the terminal describes no flash";
  const std::string output = ReadAll(log);
  EXPECT_NE(output.find('\a'), std::string::npos) << "no bell";
  EXPECT_NE(output.find(flash), std::string::npos) << "no flash";
}

TEST_F(KxBaseTerminal, StatusTextsOfALongRunReachTheTerminal) {
  std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-sort"));
  std::filesystem::path data = MakeDataFolder("A");
  std::vector<std::vector<std::string>> records;
  // Names run downwards, so data record 1 is N9998 and record 9998 is N1. An ascending sort must
  // therefore move entries from the far end of the index to its front.
  for (int i = 9998; i >= 1; --i) records.push_back({"N" + std::to_string(i)});
  WriteSampleDatabase(data / "A", "BIG", {{"NAME", 15}}, records);
  const std::filesystem::path log = data / "terminal.log";
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    // The screen keeps only the latest text, while the log keeps every status line that was drawn
    // and then overwritten.
    term.LogOutput(log);
    for (const char* answer : {"a", "big"}) {
      term.Type(answer);
      term.Keys("Enter");
    }
    ASSERT_TRUE(term.WaitFor("A:BIG: 9998 Records")) << term.Screen();
    term.Keys("F7");
    ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();
    for (const char* answer : {"NAME", "A", "", "A"}) {
      term.Type(answer);
      term.Keys("Enter");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:")) << term.Screen();
    term.Type("q");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  }
  // The texts of the steps that read no key, each drawn while its step ran.
  const std::string output = ReadAll(log);
  for (const char* text : {"Loading", "Extracting", "Sorting", "BUILDING"}) {
    EXPECT_NE(output.find(text), std::string::npos) << text << " never reached the terminal";
  }
  // N1 is data record 9998 and N10 data record 9989: the sort ran to its end.
  EXPECT_EQ(ReadAll(data / "A" / "BIG.INX").substr(0, 12), "N19998N19989");
}

}  // namespace
}  // namespace kx
