/*
 * Guards real-terminal tests on tmux and owns one data folder per test, which TearDown removes
 * again if MakeDataFolder was called.
 */
#include "testing/terminal_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "testing/child_process.h"

namespace kx {

void TerminalTest::SetUp() {
  if (!TmuxAvailable()) {
    if (std::getenv("CI") != nullptr) FAIL() << "tmux is not installed";
    GTEST_SKIP() << "tmux is not installed";
  }
}

void TerminalTest::TearDown() {
  // GoogleTest runs this even after SetUp skipped or failed, when data_ is still empty and there
  // is nothing to remove.
  if (!data_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
}

std::filesystem::path TerminalTest::MakeDataFolder(const std::string& drives) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  data_ = std::filesystem::temp_directory_path() /
          ("kx-term-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
  // A killed run can leave a folder under the same process number, so it is emptied first.
  std::filesystem::remove_all(data_);
  std::filesystem::create_directories(data_);
  for (char drive : drives) std::filesystem::create_directories(data_ / std::string(1, drive));
  return data_;
}

std::filesystem::path TerminalTest::Program(const std::string& name) const {
  const std::filesystem::path path = BinDir() / name;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return path;
}

}  // namespace kx
