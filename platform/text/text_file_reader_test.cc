#include "platform/text/text_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/file_error.h"

namespace kx {
namespace {

class TextFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kx-reader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<std::string> LinesOf(const std::string& bytes, TextFileOptions options = {}) {
    std::filesystem::path p = dir_ / "IN.TXT";
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    TextFileReader reader;
    reader.Open(p, options);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(&line)) lines.push_back(line);
    EXPECT_FALSE(reader.ReadLine(&line)) << "the end stays the end";
    return lines;
  }

  std::filesystem::path dir_;
};

TEST_F(TextFileReaderTest, LineEnds) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF", "AB\r\nCD\r\n", {"AB", "CD"}},
      {"LF alone", "AB\nCD\n", {"AB", "CD"}},
      {"mixed", "AB\r\nCD\nEF\r\n", {"AB", "CD", "EF"}},
      {"last line without an end", "AB\r\nCD", {"AB", "CD"}},
      {"a CR closing the file", "AB\r\nCD\r", {"AB", "CD"}},
      {"empty lines count", "\r\n\nAB\r\n\r\n", {"", "", "AB", ""}},
      {"a CR inside a line stays", "A\rB\r\n", {"A\rB"}},
      {"blanks, commas and quotes stay", " \"A, B\" \r\n", {" \"A, B\" "}},
      {"NUL bytes stay", std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

// Lines longer than a block, and line ends split across blocks, come out
// whole.
TEST_F(TextFileReaderTest, LongLinesAcrossBlocks) {
  const std::string first(200000, 'x');
  const std::string second(70000, 'y');
  const std::string bytes = first + "\r\n" + second + "\r\n" + "z";
  std::vector<std::string> lines = LinesOf(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], second);
  EXPECT_EQ(lines[2], "z");

  // The CR is the first block's last byte, its LF the next block's first.
  const std::string at_boundary(65536 - 1, 'q');
  lines = LinesOf(at_boundary + "\r\nr\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], at_boundary);
  EXPECT_EQ(lines[1], "r");
}

// The import's reading: a CR alone ends a line as well, and a byte-order
// mark opening the file is no text.
TEST_F(TextFileReaderTest, LoneCarriageReturnsAndByteOrderMark) {
  using Lines = std::vector<std::string>;
  const TextFileOptions import{.lone_cr_ends_line = true, .skip_byte_order_mark = true};
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"CR alone", "AB\rCD\rEF", {"AB", "CD", "EF"}},
      {"CR LF, LF and CR mixed", "AB\r\nCD\nEF\rGH\r\n", {"AB", "CD", "EF", "GH"}},
      {"empty lines between CRs", "A\r\rB\r\n\r\n", {"A", "", "B", ""}},
      {"a byte-order mark only", "\xEF\xBB\xBF", {}},
      {"a byte-order mark, then lines", "\xEF\xBB\xBF" "AB\rCD", {"AB", "CD"}},
      {"a byte-order mark and one line end", "\xEF\xBB\xBF\r\n", {""}},
      {"a mark later in the file stays", "A\n\xEF\xBB\xBF" "B", {"A", "\xEF\xBB\xBF" "B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes, import), c.lines) << c.what;
  // The other readers keep a CR alone inside the line, and the mark.
  EXPECT_EQ(LinesOf("\xEF\xBB\xBF" "A\rB\n"), Lines{"\xEF\xBB\xBF" "A\rB"});

  // A CR that ends one block and the LF that starts the next are one end.
  const std::string at_boundary(65536 - 1, 'q');
  EXPECT_EQ(LinesOf(at_boundary + "\r\nr\rs", import), (Lines{at_boundary, "r", "s"}));
}

TEST_F(TextFileReaderTest, MissingFileAndUnreadableFile) {
  TextFileReader reader;
  try {
    reader.Open(dir_ / "NONE.TXT");
    FAIL() << "a missing file opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), 53);
  }
  // A folder is no text file: refused when it is opened.
  std::filesystem::create_directories(dir_ / "SUB.TXT");
  try {
    reader.Open(dir_ / "SUB.TXT");
    FAIL() << "a folder opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), err::kNotRegularFile);
  }
}

}  // namespace
}  // namespace kx
