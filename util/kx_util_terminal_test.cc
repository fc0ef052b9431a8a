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

#include "common/database/scrambler.h"
#include "testing/child_process.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

using KxUtilTerminal = TerminalTest;

// Waits for the question, then types the answer and Enter.
bool Answer(TerminalSession& term, const std::string& question, const std::string& answer) {
  if (!term.WaitFor(question)) return false;
  term.Line(answer);
  return true;
}

TEST_F(KxUtilTerminal, ProtectedDatabasesThroughTheUtilitiesMenu) {
  const std::filesystem::path program = BinDir() / "kx-base";
  ASSERT_TRUE(std::filesystem::exists(BinDir() / "kx-util"));
  const std::filesystem::path data = MakeDataFolder("AB");
  const DatabaseBytes pay = MakeDatabase(kTwoFields, 2, "PAY", "secret");
  for (auto [ext, bytes] : {std::pair{".HDR", pay.hdr}, {".INX", pay.inx}, {".DTA", pay.dta}}) {
    std::ofstream(data / "A" / (std::string("PAY!") + ext), std::ios::binary) << bytes;
  }
  {
    TerminalSession term(data, program);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(Answer(term, "Which drive (A-H) for the Database:", "a"));
    ASSERT_TRUE(Answer(term, "Database name:", "pay!"));
    ASSERT_TRUE(Answer(term, "Access Code:", "secret"));
    ASSERT_TRUE(term.WaitFor("A:PAY!: 2 Records")) << term.Screen();
    term.Keys("F8");
    ASSERT_TRUE(Answer(term, "DATABASE UTILITIES", "1")) << term.Screen();

    // A backup of the open database on drive B.
    ASSERT_TRUE(Answer(term, "Which drive has Database to be copied:", "a")) << term.Screen();
    ASSERT_TRUE(Answer(term, "Which Database to copy:", "pay!"));
    ASSERT_TRUE(Answer(term, "Copy to which drive:", "b"));
    ASSERT_TRUE(Answer(term, "Name for output database:", "pay!"));
    ASSERT_TRUE(Answer(term, "Access code:", "secret"));
    ASSERT_TRUE(Answer(term, "Copy completed. Press (ENTER):", "")) << term.Screen();

    // The open database renamed.
    ASSERT_TRUE(Answer(term, "7. Quit processing", "2")) << term.Screen();
    ASSERT_TRUE(Answer(term, "Which drive has file to be renamed:", "a"));
    ASSERT_TRUE(Answer(term, "Which Database to rename:", "pay!"));
    ASSERT_TRUE(Answer(term, "Enter the New Name:", "salary!"));
    ASSERT_TRUE(Answer(term, "Renamed to A:SALARY! Press (ENTER):", "")) << term.Screen();

    // The backup merged into it, then deleted.
    ASSERT_TRUE(Answer(term, "7. Quit processing", "5")) << term.Screen();
    ASSERT_TRUE(Answer(term, "What drive has database to merge into:", "a"));
    ASSERT_TRUE(Answer(term, "What is the database name:", "salary!"));
    ASSERT_TRUE(Answer(term, "Access code:", "secret"));
    ASSERT_TRUE(Answer(term, "Which drive has second database:", "b"));
    ASSERT_TRUE(Answer(term, "What is name of second database:", "pay!"));
    ASSERT_TRUE(Answer(term, "It is in 'physical' sequence.", "")) << term.Screen();
    ASSERT_TRUE(Answer(term, "7. Quit processing", "3")) << term.Screen();
    ASSERT_TRUE(Answer(term, "Which drive has file for deletion:", "b"));
    ASSERT_TRUE(Answer(term, "Which Database to delete:", "pay!"));
    ASSERT_TRUE(Answer(term, "B:PAY! is DELETED Press (ENTER):", "")) << term.Screen();

    // Back in the main program, which follows the new name.
    ASSERT_TRUE(Answer(term, "7. Quit processing", "6")) << term.Screen();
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
}

}  // namespace
}  // namespace kx
