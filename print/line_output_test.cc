/*
 * Checks that text written through LineOutput reaches its device once and in order, even when the
 * device refuses it part way. A console with typed-in keys answers the prompts and notes what they
 * showed, while the device is either a printer kept in memory that fails a set number of times or
 * a real file in a temporary folder. The disk cases also check that the target file changes only
 * on a completed close. The last case unscrambles a written file to prove which line number each
 * line was given.
 */
#include "print/line_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "common/database/access_code.h"
#include "common/shell/console_input.h"
#include "platform/files/file_error.h"
#include "platform/terminal/headless_console.h"
#include "testing/child_process.h"
#include "testing/small_disk.h"

namespace kx {
namespace {

// A console that notes rows 24 and 25 whenever the program waits for a key,
// and can do something there (make the device ready again).
class WatchingConsole : public HeadlessConsole {
 public:
  // Notes the rows before the key is taken, so every wait adds one entry, also for a key the
  // prompt ignores. The hook runs before the key is returned, so what it changes is in force when
  // the write is tried again.
  int ReadKey() override {
    seen.push_back(RowText(24) + "|" + RowText(25));
    if (on_key) on_key();
    return HeadlessConsole::ReadKey();
  }
  std::vector<std::string> seen;
  std::function<void()> on_key;
};

// A printer that refuses its next `failures` writes, then works.
class FlakyPrinter : public Printer {
 public:
  // Counts refused calls as well as accepted ones. A refused call keeps none of its bytes, so a
  // retry that sent the wrong piece would show in the output.
  void Write(std::string_view bytes) override {
    ++writes;
    if (failures > 0) {
      --failures;
      throw FileError(err::kDeviceIoError);
    }
    output.append(bytes);
  }
  // Only a finish that succeeds counts as a job.
  void Finish() override {
    if (finish_failures > 0) {
      --finish_failures;
      throw FileError(err::kDeviceIoError);
    }
    ++jobs;
  }
  void Abandon() override { ++abandoned; }
  int failures = 0;
  int finish_failures = 0;
  int writes = 0;
  int jobs = 0;
  int abandoned = 0;
  std::string output;
};

TEST(LineOutput, PrinterFaultRetriesTheSamePiece) {
  WatchingConsole console;
  FlakyPrinter printer;
  PrinterDevice device(printer);
  LineOutput out(device, console);
  console.Locate(5, 7);
  out.Write("FIRST");
  out.EndLine();
  printer.failures = 2;  // the printer goes off while the second line is written
  // With the default batch size of 0 each piece is written at once, so "SECOND " is the piece
  // refused twice. The x is read and ignored without a retry, which makes three waits for two
  // failures.
  console.Type("x{ENTER}{ENTER}");
  out.Write("SECOND ");
  out.Write("LINE");
  out.EndLine();
  out.Write("THIRD");
  out.EndLine();
  out.Close();
  EXPECT_EQ(printer.output, "FIRST\r\nSECOND LINE\r\nTHIRD\r\n");
  EXPECT_EQ(printer.jobs, 1);
  EXPECT_EQ(console.keys_left(), 0u) << "one Enter for each failure";
  ASSERT_EQ(console.seen.size(), 3u);
  for (const std::string& s : console.seen) EXPECT_EQ(s, "Make output device ready, then|press [Enter]");
  EXPECT_EQ(console.RowText(24), "");
  EXPECT_EQ(console.RowText(25), "");
  // The prompt moves the cursor to write its rows and must put it back where the caller had it.
  EXPECT_EQ(console.cursor_row(), 5);
  EXPECT_EQ(console.cursor_col(), 7);
}

// The end of a print job is retried like any piece; Escape at the question
// drops the job instead, and nothing more reaches the printer.
TEST(LineOutput, PrinterJobEndRetriedOrAbandoned) {
  for (const bool give_up : {false, true}) {
    WatchingConsole console;
    FlakyPrinter printer;
    PrinterDevice device(printer);
    LineOutput out(device, console);
    out.Write("PATTERN");
    out.EndLine();
    // Set after the line has gone out, so only the end of the job fails. The first Enter leads to
    // the second failure, and the second key decides between a retry and giving up.
    printer.finish_failures = 2;
    console.Type(give_up ? "{ENTER}{ESC}" : "{ENTER}{ENTER}");
    if (give_up) {
      EXPECT_THROW(out.EndPrintJob(), EscapePressed);
      EXPECT_TRUE(out.abandoned());
      // Once abandoned, a write throws before it touches the device, but Close returns quietly, so
      // a caller can still close while it unwinds.
      EXPECT_THROW(out.Write("MORE"), EscapePressed);
      out.Close();
      EXPECT_EQ(printer.jobs, 0);
      EXPECT_EQ(printer.abandoned, 1);
    } else {
      out.EndPrintJob();
      out.Write("REPORT");
      out.EndLine();
      out.Close();
      EXPECT_EQ(printer.jobs, 2) << "the pattern's job, then the report's";
      EXPECT_EQ(printer.abandoned, 0);
    }
    EXPECT_EQ(printer.output, give_up ? "PATTERN\r\n" : "PATTERN\r\nREPORT\r\n");
    EXPECT_EQ(console.seen.size(), 2u);
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

TEST(LineOutput, EscapeWhileThePrinterIsOff) {
  WatchingConsole console;
  FlakyPrinter printer;
  printer.failures = 1;
  PrinterDevice device(printer);
  console.Type("{ESC}");
  EXPECT_THROW(OpenDevice(device, console), EscapePressed);
  // Opening the printer makes one write, counted although it was refused; Escape prevents a
  // second.
  EXPECT_EQ(printer.writes, 1);
}

TEST(LineOutput, PrinterThatIsOffAtOpening) {
  WatchingConsole console;
  FlakyPrinter printer;
  printer.failures = 1;
  PrinterDevice device(printer);
  console.Type("{ENTER}");
  OpenDevice(device, console);
  ASSERT_EQ(console.seen.size(), 1u);
  EXPECT_EQ(console.seen[0], "Please turn on the printer,|  then press [Enter]");
  // One refused write and one accepted. The empty output shows that opening sends the printer no
  // text.
  EXPECT_EQ(printer.writes, 2);
  EXPECT_EQ(printer.output, "");
}

TEST(LineOutput, LineLengthAndLinesEnded) {
  HeadlessConsole console;
  FlakyPrinter printer;
  PrinterDevice device(printer);
  LineOutput out(device, console);
  out.Write("ABC");
  EXPECT_EQ(out.line_length(), 3);
  // A backspace takes one off the line length, so 3 becomes 2.
  out.Write("\b");
  EXPECT_EQ(out.line_length(), 2);
  out.EndLine();
  EXPECT_EQ(out.line_length(), 0);
  out.EndRecordLine();
  EXPECT_EQ(out.lines_ended(), 2);
}

// Gives each case a folder of its own, named by process id and test name, so that runs side by
// side do not share files.
class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kx-line-output-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would upset the file counts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Counts hidden entries too, so the device's temporary file, whose name begins with a dot, is
  // seen if it is left behind.
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  std::filesystem::path dir_;
};

TEST_F(DiskFileTest, ReplacesTheOldFileOnlyWhenClosed) {
  const auto path = dir_ / "REPORT.LST";
  std::ofstream(path) << "old";
  HeadlessConsole console;
  {
    DiskFileDevice device(path);
    LineOutput out(device, console, 4096);
    out.Write("A");
    out.EndLine();
    // Three bytes are far below the batch size, so without this call nothing would have reached
    // the device yet. The old text is still there because the device writes to a temporary file
    // and renames it over the target on Close.
    out.Flush();
    EXPECT_EQ(ReadAll(path), "old");
    out.Write("B");
    out.EndLine();
    out.Close();
  }
  EXPECT_EQ(ReadAll(path), "A\r\nB\r\n");
  EXPECT_EQ(FilesInDir(), 1u);

  {
    DiskFileDevice device(path);
    LineOutput out(device, console, 4096);
    out.Write("LOST");
    out.EndLine();
    out.Flush();
    // Not closed: a run that ends in an error.
  }
  // Leaving the scope destroyed the device while its file was still open, which removes the
  // temporary file and never renames it.
  EXPECT_EQ(ReadAll(path), "A\r\nB\r\n");
  EXPECT_EQ(FilesInDir(), 1u) << "the new file is gone";
}

TEST_F(DiskFileTest, FullDiskRetriedWithEveryLineOnce) {
  const auto path = dir_ / "REPORT.LST";
  WatchingConsole console;
  std::string expected;
  {
    FileSizeLimit limit(100);
    // Lifts the limit while the prompt waits, before Enter is returned, so the first retry
    // succeeds and one key is enough.
    console.on_key = [&] { limit.Lift(); };
    console.Type("{ENTER}");
    DiskFileDevice device(path);
    // Batches of about 64 bytes: the second batch crosses the limit part way.
    LineOutput out(device, console, 64);
    for (int i = 0; i < 30; ++i) {
      const std::string line = "LINE " + std::to_string(i);
      out.Write(line);
      out.EndLine();
      expected += line + "\r\n";
    }
    out.Close();
  }
  EXPECT_EQ(ReadAll(path), expected);
  ASSERT_EQ(console.seen.size(), 1u);
  EXPECT_EQ(console.seen[0], "Make output device ready, then|press [Enter]");
  EXPECT_EQ(console.keys_left(), 0u);
}

// Escape at the retry of a full disk: the new file is removed, an older
// file of that name stays as it was, and closing writes nothing more.
TEST_F(DiskFileTest, FullDiskEscapeRemovesTheNewFile) {
  const auto path = dir_ / "REPORT.LST";
  std::ofstream(path, std::ios::binary) << "OLD";
  WatchingConsole console;
  {
    FileSizeLimit limit(100);
    console.Type("{ESC}");
    DiskFileDevice device(path);
    LineOutput out(device, console, 64);
    EXPECT_THROW(
        for (int i = 0; i < 30; ++i) {
          out.Write("LINE " + std::to_string(i));
          out.EndLine();
        },
        EscapePressed);
    out.Close();
  }
  EXPECT_EQ(ReadAll(path), "OLD");
  EXPECT_EQ(FilesInDir(), 1u);
  // One wait in all: closing after the Escape does not ask again.
  EXPECT_EQ(console.seen.size(), 1u);
}

TEST_F(DiskFileTest, ScrambledLinesTakeTheirLineNumbers) {
  const auto path = dir_ / "SECRET!.LST";
  HeadlessConsole console;
  const ScrambleKey key = DeriveKey("OPEN SESAME");
  {
    DiskFileDevice device(path);
    LineOutput out(device, console, 4096);
    out.ScrambleWith(key);
    out.Write("TITLE");
    out.EndLine();  // a heading line: the number stays 0
    // The two pieces are held in the open line and scrambled together when it ends, so they must
    // come back as one text under one number.
    out.Write("SMITH ");
    out.Write("BOSTON");
    out.EndRecordLine();  // a record: number 1
    out.Write("JONES");
    out.EndRecordLine();  // number 2
    out.Write("Printed");
    out.EndLine();  // stays 2
    EXPECT_EQ(out.scramble_line(), 2);
    out.Close();
  }
  std::string file = ReadAll(path);
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    // Splitting this way needs scrambled text that holds no CR LF of its own; the count of four
    // lines below would show a stray one.
    size_t end = file.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1], "SMITH BOSTON") << "scrambled";
  // The number each line was scrambled with: the title before any record has 0, the records 1 and
  // 2, and the closing line keeps the 2 of the last record.
  const uint16_t numbers[] = {0, 1, 2, 2};
  const char* plain[] = {"TITLE", "SMITH BOSTON", "JONES", "Printed"};
  for (size_t i = 0; i < 4; ++i) {
    // Works in place, so the line holds plain text again only if key and number both match.
    Unscramble(lines[i], numbers[i], key);
    EXPECT_EQ(lines[i], plain[i]);
  }
}

}  // namespace
}  // namespace kx
