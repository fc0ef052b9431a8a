#include "platform/printing/pdf_printer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/files/file_error.h"
#include "testing/child_process.h"
#include "testing/pdf_document.h"
#include "testing/small_disk.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A field of pdfinfo's report on a document ("Pages", "Page size").
std::string PdfInfo(const fs::path& pdf, const std::string& field) {
  std::istringstream info(RunCommand("pdfinfo '" + pdf.string() + "'"));
  std::string line;
  while (std::getline(info, line)) {
    if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
    const size_t value = line.find_first_not_of(' ', field.size() + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PdfPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx-pdf-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::unsetenv("KX_PAPER");
    ::unsetenv("KX_PDF_OFFSET");
  }
  void TearDown() override {
    ::unsetenv("KX_PAPER");
    ::unsetenv("KX_PDF_OFFSET");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST(PdfSettings, PaperAndOffsetFromTheirTexts) {
  const fs::path dir = fs::temp_directory_path() / ("kx-papersize-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* file;
    Paper paper;
  };
  for (const Case& c : {Case{"a4\n", Paper::kA4}, Case{"# paper\n\n  A4  \n", Paper::kA4},
                        Case{"letter\n", Paper::kLetter}, Case{"legal\n", Paper::kLetter},
                        Case{"# only a comment\n", Paper::kLetter}}) {
    std::ofstream(dir / "papersize") << c.file;
    EXPECT_EQ(PaperFromFile(dir / "papersize"), c.paper) << c.file;
  }
  EXPECT_EQ(PaperFromFile(dir / "missing"), Paper::kLetter);
  fs::remove_all(dir);

  EXPECT_EQ(OffsetFromText("12.7,4.8"), std::make_pair(12.7, 4.8));
  EXPECT_EQ(OffsetFromText(" 0 , 0 "), std::make_pair(0.0, 0.0));
  for (const char* bad : {"", "12.7", "12.7;0", "a,b", "-1,0", "0,201", "1,2,3", "1e999,0", "0x10,0", "inf,0", "+1,0"}) {
    EXPECT_EQ(OffsetFromText(bad), std::nullopt) << bad;
  }
}

// A wrong setting never stops a program from starting: the printer is
// made, and only a job is refused, with the setting named.
TEST(PdfSettings, WrongSettingsAreNamed) {
  ::setenv("KX_PAPER", "legal", 1);
  ::setenv("KX_PRINTER", "pdf", 1);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(fs::temp_directory_path());
  try {
    printer->Write("A JOB\r\n");
    ADD_FAILURE() << "a paper that is not known is refused";
  } catch (const PrintJobRefused& e) {
    EXPECT_EQ(std::string(e.what()), "KX_PAPER must be letter or a4, not \"legal\".");
  }
  ::setenv("KX_PAPER", "A4", 1);
  ::setenv("KX_PDF_OFFSET", "12", 1);
  EXPECT_THROW(printer->Write("A JOB\r\n"), PrintJobRefused);
  ::setenv("KX_PDF_OFFSET", "12,3", 1);
  const PdfSettings s = ReadPdfSettings("pdf:lp -d office", "/nonexistent");
  EXPECT_EQ(s.paper, Paper::kA4);
  EXPECT_EQ(s.top_mm, 12);
  EXPECT_EQ(s.left_mm, 3);
  EXPECT_EQ(s.command, "lp -d office");
  ::unsetenv("KX_PRINTER");
  ::unsetenv("KX_PAPER");
  ::unsetenv("KX_PDF_OFFSET");
}

TEST(PdfFont, HasEveryGlyphOfTheCodePageAndAMissingFontIsNamed) {
  EXPECT_EQ(MissingGlyphs(), "");
  try {
    PdfPrinter printer(PrinterSetup{}, PdfSettings{},
                       [](std::string_view, const std::function<bool()>&, std::optional<mode_t>) {
                         return std::string();
                       },
                       "/nonexistent/Mono.ttf");
    ADD_FAILURE() << "no font, no printer";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Mono.ttf"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("fonts-dejavu-core"), std::string::npos) << e.what();
  }
}

// Each job a new numbered file; a file already there is never replaced, and
// a job that prints nothing makes none.
TEST_F(PdfPrinterTest, EachJobIsANewNumberedFile) {
  std::ofstream(dir_ / "LPT1-0002.pdf") << "someone's file";
  PdfPrinter printer(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(dir_));
  printer.Write("FIRST\r\n");
  printer.Finish();
  printer.Write("SECOND\r\n");
  printer.Finish();
  printer.Write("\r\n\x12");
  printer.Finish();
  printer.Finish();
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"LPT1-0002.pdf", "LPT1-0003.pdf", "LPT1-0004.pdf"}));
  EXPECT_EQ(ReadAll(dir_ / "LPT1-0002.pdf"), "someone's file");
  EXPECT_NE(RunCommand("pdftotext '" + (dir_ / "LPT1-0003.pdf").string() + "' -").find("FIRST"), std::string::npos);
  EXPECT_NE(RunCommand("pdftotext '" + (dir_ / "LPT1-0004.pdf").string() + "' -").find("SECOND"), std::string::npos);
}

// The document is what a PDF reader expects: the paper asked for, the font
// embedded, and the characters of the code page given back as text.
TEST_F(PdfPrinterTest, PaperFontAndTextOfTheDocument) {
  struct Case {
    Paper paper;
    const char* size;
  };
  for (const Case& c : {Case{Paper::kLetter, "612 x 792 pts (letter)"}, Case{Paper::kA4, "595.276 x 841.89 pts (A4)"}}) {
    PdfSettings settings;
    settings.paper = c.paper;
    PdfPrinter printer(PrinterSetup{}, settings, NumberedPdfFiles(dir_));
    // Box drawing, shades, accents and a backspace-underlined word.
    printer.Write("\xC9\xCD\xCD\xBB \xB0\xB1\xB2 Caf\x82 Stra\xE1" "e na\x8Bve \x9Do\xA4o\r\nTOTAL\b\b\b\b\b_____\r\n");
    printer.Finish();
    const fs::path pdf = dir_ / FilesIn(dir_).back();
    EXPECT_EQ(PdfInfo(pdf, "Page size"), c.size);
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    const std::string fonts = RunCommand("pdffonts '" + pdf.string() + "'");
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(" yes yes "), std::string::npos) << "embedded subset: " << fonts;
    const std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("╔══╗ ░▒▓ Café Straße naïve ¥oño"), std::string::npos) << text;
  }
}

// A sheet of the page length's lines; a report page of 66 lines is one
// sheet of Letter paper.
TEST_F(PdfPrinterTest, PageLengthFromTheSetup) {
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += "LINE " + std::to_string(i) + "\r\n";
  PrinterSetup setup;
  setup.page_length = 5;
  PdfPrinter printer(setup, PdfSettings{}, NumberedPdfFiles(dir_));
  printer.Write(lines);
  printer.Finish();
  const fs::path pdf = dir_ / "LPT1-0001.pdf";
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
  const std::string page3 = RunCommand("pdftotext -f 3 -l 3 -layout '" + pdf.string() + "' -");
  EXPECT_NE(page3.find("LINE 11"), std::string::npos) << page3;
  EXPECT_EQ(page3.find("LINE 10"), std::string::npos) << page3;
}

// A full disk: the job is refused, nothing of it is left in the folder, and
// once there is room again the same job is delivered whole.
TEST_F(PdfPrinterTest, FullDiskLeavesNoHalfDocumentAndTheJobIsKept) {
  const fs::path folder = dir_ / "disk";
  SmallDisk disk(folder, 64);
  disk.Fill("FILLER");
  PdfPrinter printer(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(folder));
  printer.Write("A JOB THAT MUST COME OUT WHOLE\r\n");
  EXPECT_THROW(printer.Finish(), FileError);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"FILLER"});
  disk.Unfill("FILLER");
  printer.Finish();
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"LPT1-0001.pdf"});
  EXPECT_NE(RunCommand("pdftotext '" + (folder / "LPT1-0001.pdf").string() + "' -").find("A JOB THAT MUST COME OUT WHOLE"),
            std::string::npos);
}

// KX_PRINTER=pdf:COMMAND: each job's document piped to the command; a
// command that fails or is missing refuses the job, which is kept.
TEST_F(PdfPrinterTest, CommandTakesEachJob) {
  const fs::path out = dir_ / "out.pdf", ready = dir_ / "ready";
  ::setenv("KX_PRINTER", ("pdf:test -e '" + ready.string() + "' && cat > '" + out.string() + "'").c_str(), 1);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(dir_);
  ::unsetenv("KX_PRINTER");
  printer->Write("PIPED\r\n");
  EXPECT_THROW(printer->Finish(), FileError);
  std::ofstream(ready) << "";
  printer->Finish();
  EXPECT_EQ(ReadAll(out).substr(0, 5), "%PDF-");
  EXPECT_NE(RunCommand("pdftotext '" + out.string() + "' -").find("PIPED"), std::string::npos);

  ::setenv("KX_PRINTER", "pdf:kx-no-such-command-anywhere", 1);
  printer = MakeSystemPrinter(dir_);
  ::unsetenv("KX_PRINTER");
  printer->Write("LOST\r\n");
  EXPECT_THROW(printer->Finish(), FileError);
  printer->Abandon();
  printer->Finish();  // nothing left to deliver
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"out.pdf", "ready"}));
}

// A report page, 66 lines of 80 columns, lies wholly inside a margin of a
// quarter inch on Letter and on A4, every line of it on the one page,
// centred across.
TEST_F(PdfPrinterTest, AReportPageLiesInsideTheMargins) {
  std::string page;
  for (int i = 1; i <= 66; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "L%02d", i);
    // Words at the first and the last columns.
    page += std::string(line) + std::string(74, ' ') + line + "\r\n";
  }
  for (const Paper paper : {Paper::kLetter, Paper::kA4}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "A4" : "Letter");
    PdfSettings settings;
    settings.paper = paper;
    PdfPrinter printer(PrinterSetup{}, settings, NumberedPdfFiles(dir_));
    printer.Write(page);
    printer.Finish();
    const fs::path pdf = dir_ / FilesIn(dir_).back();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_EQ(words.size(), 132u);
    const PaperSize size = SizeOf(paper);
    const double margin = MillimetresToPoints(6.35);
    double left = size.width, right = 0;
    std::map<std::string, int> seen;
    for (const PdfWord& w : words) {
      ++seen[w.text];
      EXPECT_GE(w.x0, margin) << w.text;
      EXPECT_GE(w.y0, margin) << w.text;
      EXPECT_LE(w.x1, size.width - margin) << w.text;
      EXPECT_LE(w.y1, size.height - margin) << w.text;
      left = std::min(left, w.x0);
      right = std::max(right, w.x1);
    }
    EXPECT_EQ(seen.size(), 66u) << "every line";
    EXPECT_EQ(seen["L01"], 2);
    EXPECT_EQ(seen["L66"], 2);
    EXPECT_NEAR(left, size.width - right, 1) << "centred across";
  }
}

// After each job the printer tells where it went; a job that printed
// nothing went nowhere.
TEST_F(PdfPrinterTest, EachJobTellsWhereItWent) {
  std::ofstream(dir_ / "LPT1-0002.pdf") << "someone's file";
  PdfPrinter printer(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(dir_));
  printer.Write("FIRST\r\n");
  printer.Finish();
  EXPECT_EQ(printer.TakeDeliveryNote(), "Printed to LPT1-0003.pdf");
  EXPECT_EQ(printer.TakeDeliveryNote(), "");
  printer.Write("\r\n");
  printer.Finish();
  EXPECT_EQ(printer.TakeDeliveryNote(), "");

  ::setenv("KX_PRINTER", ("pdf: cat > '" + (dir_ / "out.pdf").string() + "'").c_str(), 1);
  std::unique_ptr<Printer> piped = MakeSystemPrinter(dir_);
  ::unsetenv("KX_PRINTER");
  piped->Write("PIPED\r\n");
  piped->Finish();
  EXPECT_EQ(piped->TakeDeliveryNote(), "Sent to cat > '" + (dir_ / "out.pdf").string() + "'");
}

}  // namespace
}  // namespace kx
