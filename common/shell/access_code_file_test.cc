/*
 * Tries both ways of reading an access code against real files, links, FIFOs and pipes in a
 * temporary folder made afresh for each test. Accepted input is compared with the exact code
 * expected; refused input must raise AccessCodeFileError, and for paths the message must also name
 * the file and the reason.
 */
#include "common/shell/access_code_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kx {
namespace {

namespace fs = std::filesystem;

class AccessCodeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kx-code-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The mode is set by chmod after the file is made, because the umask could take bits away from a
  // mode given at creation, and the cases depend on exact modes.
  fs::path Write(const std::string& name, const std::string& bytes, mode_t mode = 0600) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }

  fs::path dir_;
};

// The accented letter is the two bytes C3 A9 in UTF-8 and the single byte 82 in code page 437, so
// both spellings must give the same code. 255 characters is the longest code accepted.
TEST_F(AccessCodeFileTest, TheFirstLineWithoutItsEndIsTheCode) {
  struct Case {
    const char* what;
    std::string bytes;
    TextCharset charset;
    std::string code;
  } cases[] = {
      {"a line", "Open sesame\nsecond line\n", TextCharset::kCp437, "Open sesame"},
      {"CR LF", "KX\r\n", TextCharset::kCp437, "KX"},
      {"no line end", "KX", TextCharset::kCp437, "KX"},
      {"blanks kept", " a b \n", TextCharset::kCp437, " a b "},
      {"UTF-8 read as typed under a UTF-8 locale", "caf\xC3\xA9\n", TextCharset::kUtf8, "caf\x82"},
      {"code page 437 bytes under any other", "caf\x82\n", TextCharset::kCp437, "caf\x82"},
      {"255 characters", std::string(255, 'x') + "\n", TextCharset::kCp437, std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadAccessCodeFile(Write("code", c.bytes), c.charset), c.code);
  }
}

TEST_F(AccessCodeFileTest, AFileThatCannotHoldASecretIsRefusedNamingWhy) {
  const fs::path good = Write("good", "KX\n");
  // The target would be accepted under its own name, so only the link itself can cause the
  // refusal.
  fs::create_symlink(good, dir_ / "link");
  // Nothing ever opens the other end, so an open that waited for a writer would hang the test
  // here.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* what;
    fs::path path;
    std::string says;
  } cases[] = {
      {"readable by all", Write("open", "KX\n", 0644), "others may read it"},
      {"readable by the group", Write("group", "KX\n", 0640), "others may read it"},
      {"a link to a good file", dir_ / "link", "a link"},
      {"a FIFO: refused, never waited on", dir_ / "fifo", "not a regular file"},
      {"a folder", dir_ / "folder", "not a regular file"},
      {"missing", dir_ / "none", "No such file"},
      {"empty", Write("empty", ""), "holds no code"},
      {"an empty first line", Write("blank", "\nKX\n"), "holds no code"},
      {"too long", Write("long", std::string(256, 'x') + "\n"), "longer than 255"},
      {"a character code page 437 lacks", Write("euro", "\xE2\x82\xAC\n"), "code page 437 lacks"},
  };
  // The 256 characters and their line end fit the read buffer, so that row meets the check on the
  // decoded length and not the one on a full buffer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadAccessCodeFile(c.path, TextCharset::kUtf8);
      ADD_FAILURE() << "accepted";
    } catch (const AccessCodeFileError& e) {
      const std::string message = e.what();
      // rfind with position 0 looks only at the start, so the message must begin with the path.
      EXPECT_EQ(message.rfind(c.path.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

TEST_F(AccessCodeFileTest, ADescriptorGivesItsFirstLine) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Seven bytes: the code, its line end and four more that must not become part of the result.
  ASSERT_EQ(::write(pipe_fds[1], "KX\nrest", 7), 7);
  ::close(pipe_fds[1]);
  EXPECT_EQ(ReadAccessCodeFd(pipe_fds[0], TextCharset::kCp437), "KX");
  ::close(pipe_fds[0]);

  // A descriptor on a file is held to the rules of a code file.
  const int open_file = ::open(Write("open", "KX\n", 0644).c_str(), O_RDONLY);
  EXPECT_THROW(ReadAccessCodeFd(open_file, TextCharset::kCp437), AccessCodeFileError);
  ::close(open_file);
  // Relies on descriptor 1000 not being open in the test process, so that fstat fails.
  EXPECT_THROW(ReadAccessCodeFd(1000, TextCharset::kCp437), AccessCodeFileError);
}

}  // namespace
}  // namespace kx
