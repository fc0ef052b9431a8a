/*
 * Drives the file printer through a write that runs out of room part way, then repeats the same
 * piece, checking that the file holds it once.
 */
#include "platform/printing/printer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/file_error.h"
#include "testing/child_process.h"
#include "testing/small_disk.h"

namespace kx {
namespace {

TEST(FilePrinter, PieceThatFailsPartWayIsTakenBack) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kx-printer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::unsetenv("KX_PRINTER");
  std::unique_ptr<Printer> printer = MakeSystemPrinter(dir);
  printer->Write("FIRST\r\n");
  const std::string piece(200, 'X');
  {
    // FIRST and its line end take 7 bytes, so 93 of the 200 fit before the write fails, which
    // forces the truncation back to 7.
    FileSizeLimit limit(100);
    EXPECT_THROW(printer->Write(piece), FileError);
    EXPECT_EQ(ReadAll(dir / "LPT1.PRN"), "FIRST\r\n") << "nothing of the failed piece stays";
    limit.Lift();
    // The job is still open after the failure, so this appends right behind the first line.
    printer->Write(piece);
  }
  printer->Finish();
  EXPECT_EQ(ReadAll(dir / "LPT1.PRN"), "FIRST\r\n" + piece);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kx
