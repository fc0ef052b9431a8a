// Labels printed on paper: the report program writes a labels list file and
// the label program prints it three across through the PDF printer, where
// every label lands inside its label of the two common laser sheets.
//
// With KX_PICTURE_DIR set, the documents are kept there (tools/make_pictures.sh
// turns them into the pictures of the manual).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/database/printer_control.h"
#include "label/kx_label.h"
#include "platform/printing/pdf_printer.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/pdf_document.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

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

  const fs::path doc = OnlyPdfIn(m.root());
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
