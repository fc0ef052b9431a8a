// The programs that never print start whatever the PDF printer's settings
// say: the settings are read only when a print job starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

TEST(PrinterSettingsAtStart, WrongPdfSettingsStopNoProgramFromStarting) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "kx-settings-start";
  std::filesystem::create_directories(data / "A");
  struct Case {
    const char* program;
    const char* first_question;
  };
  for (const Case& c : {Case{"kx-fix", "Which drive has the Database:"},
                        Case{"kx-impor", "Which drive has the input file:"},
                        Case{"kx-label", "Which drive has Labels list file?"}}) {
    const std::string shown =
        RunCommand("cd '" + data.string() +
                   "' && KX_PRINTER=pdf KX_PAPER=legal KX_PDF_OFFSET=0x10 KX_PDF_MARGIN=99 KX_SHEET_OFFSET=x '" +
                   (BinDir() / c.program).string() + "' </dev/null 2>&1");
    EXPECT_NE(shown.find(c.first_question), std::string::npos) << c.program << ": " << shown;
    EXPECT_EQ(shown.find("KX_"), std::string::npos) << c.program << ": " << shown;
  }
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace kx
