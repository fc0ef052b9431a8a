// Reports printed on paper by the PDF printer: a report's pages are the line
// printer's pages. (Labels printed three across on laser sheets are in
// testing/label_sheet_test.cc.)
//
// With KX_PICTURE_DIR set, the documents are kept there (tools/make_pictures.sh
// turns them into the pictures of the manual).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/database/printer_control.h"
#include "platform/printing/pdf_printer.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/pdf_document.h"
#include "testing/sample_database.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A line's words, one blank between them.
std::string Words(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The lines of text of a page, without empty ones.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string w = Words(line);
    if (!w.empty()) lines.push_back(w);
  }
  return lines;
}

// A report printed to the PDF printer has the line printer's pages: each
// 66-line page one sheet, with the same lines (title, page number, records,
// totals) on it.
TEST(PrintedSheets, ReportPagesAreTheLinePrintersPages) {
  HeadlessMachine m;
  std::vector<std::vector<std::string>> records;
  for (int i = 1; i <= 120; ++i) records.push_back({"N" + std::to_string(i), std::to_string(i * 3)});
  OpenSampleDatabase(m, "A:SALES", {{"NAME", 10}, {"AMOUNT#", 8}}, records);
  m.clock.Set(DateTime{2026, 3, 7, 9, 5, 0});
  m.WriteFile("A:F.RPT", ":SALES BY NAME\r\n 1\r\n 2\r\n");
  const std::string script = "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}";
  ASSERT_FALSE(m.Run(RunKxPrint, script).keys_ran_out) << m.console.Dump();

  // The line printer's pages: 66 lines each, the codes not printed.
  std::vector<std::vector<std::string>> pages;
  std::istringstream raw(m.printer.output());
  std::string line;
  for (int n = 0; std::getline(raw, line); ++n) {
    if (n % 66 == 0) pages.emplace_back();
    std::string shown;
    for (char ch : line) {
      if (static_cast<unsigned char>(ch) >= 32) shown += ch;
    }
    if (!Words(shown).empty()) pages.back().push_back(Words(shown));
  }
  ASSERT_EQ(pages.size(), 3u);

  PdfPrinter pdf(PrinterSetupOf(m.drives), PdfSettings{}, NumberedPdfFiles(m.root()));
  ASSERT_FALSE(m.Run(
                    [&](Platform& p, ChainContext& c) {
                      Platform mine{p.console, p.drives, pdf, p.clock};
                      return RunKxPrint(mine, c);
                    },
                    script)
                   .keys_ran_out);
  const fs::path doc = OnlyPdfIn(m.root());
  ASSERT_EQ(PdfPageCount(doc), 3);
  for (int p = 1; p <= 3; ++p) {
    const std::vector<std::string> text =
        TextLines(RunCommand("pdftotext -layout -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                        doc.string() + "' -"));
    EXPECT_EQ(text, pages[static_cast<size_t>(p - 1)]) << "page " << p;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], "SALES BY NAME");
    EXPECT_EQ(text[1], "03-07-2026 AT 09:05 Page " + std::to_string(p));
  }
  // The totals on the last page, as on the line printer.
  EXPECT_EQ(pages[2].back(), "Printed 120 of the 120 records.");
  KeepPicture(doc, "report.pdf");
}

// Each print job says where it went: the alignment pattern above the
// question, the report on the line after the run, above the closing menu.
TEST(PrintedSheets, EachJobSaysWhereItWent) {
  HeadlessMachine m;
  OpenSampleDatabase(m, "A:SALES", {{"NAME", 10}, {"AMOUNT#", 8}}, {{"N1", "3"}, {"N2", "6"}});
  m.WriteFile("A:F.RPT", ":SALES BY NAME\r\n 1\r\n 2\r\n");
  PdfPrinter pdf(PrinterSetupOf(m.drives), PdfSettings{}, NumberedPdfFiles(m.root()));
  Platform mine{m.console, m.drives, pdf, m.clock};
  m.console.Type("F{ENTER}P{ENTER}Y{ENTER}");
  try {
    RunKxPrint(mine, m.context);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(m.console.RowText(23), "Printed to LPT1-0001.pdf") << m.console.Dump();
  // A report printed without a pattern.
  HeadlessMachine n;
  OpenSampleDatabase(n, "A:SALES", {{"NAME", 10}, {"AMOUNT#", 8}}, {{"N1", "3"}, {"N2", "6"}});
  n.WriteFile("A:F.RPT", ":SALES BY NAME\r\n 1\r\n 2\r\n");
  PdfPrinter second(PrinterSetupOf(n.drives), PdfSettings{}, NumberedPdfFiles(n.root()));
  ASSERT_TRUE(n.Run(
                   [&](Platform& p, ChainContext& c) {
                     Platform with{p.console, p.drives, second, p.clock};
                     return RunKxPrint(with, c);
                   },
                   "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}")
                  .keys_ran_out);
  const std::string screen = n.console.Dump();
  const size_t note = screen.find("Printed to LPT1-0001.pdf"), menu = screen.find("(L)List (S)Sort (F)kx-Base (Q)Quit");
  ASSERT_NE(note, std::string::npos) << screen;
  EXPECT_LT(note, menu) << screen;
}

// A wrong setting of the PDF printer refuses the report with the reason
// above the question; the program was running all along.
TEST(PrintedSheets, AWrongSettingIsShownWhenTheJobIsRefused) {
  HeadlessMachine m;
  OpenSampleDatabase(m, "A:SALES", {{"NAME", 10}, {"AMOUNT#", 8}}, {{"N1", "3"}});
  m.WriteFile("A:F.RPT", ":SALES BY NAME\r\n 1\r\n 2\r\n");
  ::setenv("KX_PRINTER", "pdf", 1);
  ::setenv("KX_PDF_MARGIN", "0x10", 1);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(m.root());
  Platform mine{m.console, m.drives, *printer, m.clock};
  m.console.Type("F{ENTER}P{ENTER}");
  EXPECT_THROW(RunKxPrint(mine, m.context), KeysExhausted);
  ::unsetenv("KX_PRINTER");
  ::unsetenv("KX_PDF_MARGIN");
  EXPECT_EQ(m.console.RowText(23), "KX_PDF_MARGIN must be millimetres from 0 to 50 (for example 6.35), not \"0x10\".")
      << m.console.Dump();
  EXPECT_EQ(m.console.RowText(24), "Please turn on the printer,");
}

}  // namespace
}  // namespace kx
