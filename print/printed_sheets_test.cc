// Reports and labels printed on paper by the PDF printer: a report's pages
// are the line printer's pages, and labels printed three across by the
// label printer land inside the labels of the two common laser sheets.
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

#include "common/printer_control.h"
#include "label/kx_label.h"
#include "platform/pdf_printer.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/pdf_document.h"
#include "testing/sample_database.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// The one document the printer delivered into the data folder.
fs::path OnlyDocument(const HeadlessMachine& m) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(m.root())) {
    if (e.path().extension() == ".pdf") found.push_back(e.path());
  }
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? fs::path() : found[0];
}

void KeepPicture(const fs::path& pdf, const std::string& name) {
  const char* dir = std::getenv("KX_PICTURE_DIR");
  if (dir && *dir) fs::copy_file(pdf, fs::path(dir) / name, fs::copy_options::overwrite_existing);
}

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
  const fs::path doc = OnlyDocument(m);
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

struct Sheet {
  const char* name;
  Paper paper;
  int page_length;      // /PAGELEN: rows of labels x lines per label
  double top_mm;        // KX_PDF_OFFSET
  int pitch;            // lines per label
  int rows;
  const char* columns;  // kx-label's first and second print position
  int line_chars;       // the longest label line
  // The sheet's geometry, in millimetres.
  double top_margin, side_margin, column_pitch, row_pitch, label_width, label_height;
};

constexpr double kInch = 25.4;

void PrintTo(const Sheet& s, std::ostream* os) { *os << s.name; }

const Sheet kLetter{"Letter", Paper::kLetter, 60, 14.8, 6, 10, "3\n31\n", 25,
                    kInch / 2, kInch * 3 / 16, kInch * 11 / 4, kInch, kInch * 21 / 8, kInch};
const Sheet kA4{"A4", Paper::kA4, 63, 17.3, 9, 7, "4\n30\n", 24, 15.15, 7.2, 66, 38.1, 63.5, 38.1};

class LabelSheet : public ::testing::TestWithParam<Sheet> {};

// The recipe of the manual for a sheet: PRT.CTL's page length, the offset,
// kx-label's answers and a label format of NAME / STREET / CITY with line
// breaks to the label's height. Every word of every label lies inside its
// label on the sheet, a full sheet of labels a page, and the next page
// begins with the next label.
TEST_P(LabelSheet, EveryLabelLandsInItsCell) {
  const Sheet& s = GetParam();
  const int per_page = 3 * s.rows;
  const int count = 2 * per_page + 5;
  HeadlessMachine m;
  std::vector<std::vector<std::string>> records;
  for (int k = 1; k <= count; ++k) {
    // Each line names its label; the first is as long as a line may be.
    std::string name = "L" + std::to_string(k) + "-";
    name += std::string(static_cast<size_t>(s.line_chars) - name.size(), 'W');
    records.push_back({name, "L" + std::to_string(k) + "-STREET", "L" + std::to_string(k) + "-CITY-ST-12345"});
  }
  OpenSampleDatabase(m, "A:MAIL", {{"NAME", s.line_chars}, {"STREET", 20}, {"CITY", 22}}, records);
  std::string format = ":MAIL\r\n 1\r\n0\r\n 2\r\n0\r\n 3\r\n";
  for (int i = 3; i < s.pitch; ++i) format += "0\r\n";
  m.WriteFile("A:MAIL.RPT", format);
  ASSERT_FALSE(m.Run(RunKxPrint, "MAIL{ENTER}L{ENTER}D{ENTER}L{ENTER}A{ENTER}LABELS{ENTER}A{ENTER}{WAIT}Q{ENTER}")
                   .keys_ran_out)
      << m.console.Dump();

  std::ofstream(m.root() / "PRT.CTL") << "/PAGELEN," << s.page_length << "\r\n";
  PdfSettings settings;
  settings.paper = s.paper;
  settings.top_mm = s.top_mm;
  PdfPrinter pdf(PrinterSetupOf(m.drives), settings, NumberedPdfFiles(m.root()));
  LinePlatform platform{m.line_console, m.drives, pdf, m.clock};
  m.line_console.Type(std::string("A\nLABELS.LST\n3\n") + s.columns + "1\n1\nL\n");
  ASSERT_EQ(KxLabel(platform), 0);
  for (const std::string& l : m.line_console.Lines()) {
    ASSERT_EQ(l.find("to the top of the next label?"), std::string::npos) << "the label height comes from the file";
  }

  const fs::path doc = OnlyDocument(m);
  EXPECT_EQ(PdfPageCount(doc), 3);
  const std::vector<PdfWord> words = PdfWords(doc);
  ASSERT_FALSE(words.empty());
  std::vector<std::vector<int>> labels_on_page(4);
  const double eps = 0.01;
  for (const PdfWord& w : words) {
    ASSERT_EQ(w.text[0], 'L') << w.text;
    const int k = std::stoi(w.text.substr(1)) - 1;  // from 0
    const int slot = k % per_page;
    const int row = slot / 3, column = slot % 3;
    const double x0 = MillimetresToPoints(s.side_margin + column * s.column_pitch);
    const double y0 = MillimetresToPoints(s.top_margin + row * s.row_pitch);
    const double x1 = x0 + MillimetresToPoints(s.label_width), y1 = y0 + MillimetresToPoints(s.label_height);
    EXPECT_EQ(w.page, k / per_page + 1) << w.text;
    EXPECT_TRUE(w.x0 >= x0 - eps && w.x1 <= x1 + eps && w.y0 >= y0 - eps && w.y1 <= y1 + eps)
        << s.name << " " << w.text << " [" << w.x0 << "," << w.y0 << " " << w.x1 << "," << w.y1 << "] outside label "
        << k + 1 << " [" << x0 << "," << y0 << " " << x1 << "," << y1 << "]";
    if (w.page >= 1 && w.page <= 3) labels_on_page[static_cast<size_t>(w.page)].push_back(k);
  }
  for (int page = 1; page <= 3; ++page) {
    std::vector<int>& on = labels_on_page[static_cast<size_t>(page)];
    std::sort(on.begin(), on.end());
    on.erase(std::unique(on.begin(), on.end()), on.end());
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on.front(), (page - 1) * per_page) << "page " << page << " begins with the next label";
    EXPECT_EQ(static_cast<int>(on.size()), page < 3 ? per_page : 5) << "page " << page;
  }
  KeepPicture(doc, std::string("labels-") + s.name + ".pdf");
}

INSTANTIATE_TEST_SUITE_P(Sheets, LabelSheet, ::testing::Values(kLetter, kA4),
                         [](const ::testing::TestParamInfo<Sheet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx
