// The set-up that every real-terminal test shares: tmux must be there (a test
// is skipped without it, and fails under CI, where it must be installed), and
// each test gets a fresh data folder of its own, removed again at its end. A
// test then starts its programs with TerminalSession in that folder.
//
//   using KxFooTerminal = TerminalTest;
//   TEST_F(KxFooTerminal, Something) {
//     const std::filesystem::path data = MakeDataFolder("AB");
//     TerminalSession term(data, Program("kx-foo").string());
//     ...
//   }
#ifndef KX_TESTING_TERMINAL_FIXTURE_H_
#define KX_TESTING_TERMINAL_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/terminal_session.h"

namespace kx {

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new, empty data folder for this test with the drive folders named
  // (for example "AB" for A and B).
  std::filesystem::path MakeDataFolder(const std::string& drives);

  // A program of this build (beside the test binary); the test fails when it
  // was not built.
  std::filesystem::path Program(const std::string& name) const;

 private:
  std::filesystem::path data_;
};

}  // namespace kx

#endif  // KX_TESTING_TERMINAL_FIXTURE_H_
