// Labels printed onto named sheets: fitting a label's text, and kx-label
// printing every sheet of the catalogue, its test sheet and the sheet
// offset, read back from the PDF documents.
#include "label/sheet_labels.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "label/kx_label.h"
#include "platform/printing/pdf_printer.h"
#include "testing/headless_machine.h"
#include "testing/pdf_document.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A label's text at 10 characters and 6 lines to the inch when it fits
// inside the insets, both pitches shrunk together just enough when not (to
// 20 characters to the inch at most), and cut beyond that.
TEST(FitLabel, ShrinksEvenlyThenCuts) {
  // 5160: 2 5/8 x 1 inch, so 2.5 x 0.875 inch inside the insets: 25
  // columns and 5.25 lines at full size.
  const PlacedBox box = LabelBox(*FindSheet("5160"), 0);
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    double scale;
    bool cut;
    std::vector<std::string> drawn;
  };
  const std::string w25(25, 'W'), w30(30, 'W'), w60(60, 'W');
  for (const Case& c : std::vector<Case>{
           {"fits", {"SMITH", "", "BOSTON", "", "", "", ""}, 1, false, {"SMITH", "", "BOSTON"}},
           {"a backspace steps back", {w25 + "\b_"}, 1, false, {w25 + "\b_"}},
           {"too wide: narrower and lower", {w30}, 25.0 / 30, false, {w30}},
           {"too tall", {"1", "2", "3", "4", "5", "6", "7"}, 5.25 / 7, false, {"1", "2", "3", "4", "5", "6", "7"}},
           {"too wide even at 20 to the inch: cut", {w60 + "\b\b_"}, 0.5, true, {std::string(50, 'W') + "          \b\b "}},
           {"too tall even at 12 lines to the inch: cut", std::vector<std::string>(12, "L"), 0.5, true,
            std::vector<std::string>(10, "L")},
           {"blank", {"", "   "}, 0, false, {}},
       }) {
    const FittedLabel fitted = FitLabel(c.lines, box);
    EXPECT_EQ(fitted.cut, c.cut) << c.what;
    std::vector<std::string> drawn;
    for (const PlacedLine& line : fitted.lines) {
      drawn.push_back(line.text);
      EXPECT_NEAR(line.char_pitch, kNormalPitch * c.scale, 1e-9) << c.what;
      EXPECT_NEAR(line.line_pitch, kLinePitch * c.scale, 1e-9) << c.what;
      EXPECT_DOUBLE_EQ(line.left, box.left + kLabelInset) << c.what;
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

// Every word of the document with the label number it names ("N12A" is
// label 12).
int LabelOf(const PdfWord& w) { return std::atoi(w.text.c_str() + 1); }

std::string NumberedLabels(int count) {
  std::string file;
  for (int k = 1; k <= count; ++k) {
    const std::string n = "N" + std::to_string(k);
    file += n + "A\r\n" + n + "B\r\n" + n + "C\r\n\r\n";
  }
  return file;
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KX_PRINTER", "KX_PAPER", "KX_SHEET_OFFSET"}) ::unsetenv(name);
  }
  void TearDown() override { SetUp(); }
  static std::vector<fs::path> Documents(const HeadlessMachine& m) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(m.root())) {
      if (e.path().extension() == ".pdf") found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

// Every sheet of the catalogue, named by its name or an alias in any
// case, from place 7 (6 on a sheet of 6): the test sheet's outlines stand where the catalogue
// says, and every label of the file lies in its own label, at least the
// inset inside its edges, across then down, a sheet full before the next.
TEST_F(SheetTest, EverySheetOfTheCatalogue) {
  const double eps = 0.05;
  for (size_t i = 0; i < SheetCatalogue().size(); ++i) {
    const SheetType& sheet = SheetCatalogue()[i];
    std::string name = i % 2 ? std::string(sheet.aliases).substr(0, std::string(sheet.aliases).find(' ')) : sheet.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    SCOPED_TRACE(name);
    HeadlessMachine m;
    const int per_sheet = sheet.labels(), count = 2 * per_sheet;
    const int empty = std::min(7, per_sheet) - 1;
    m.WriteFile("A:LABELS.LST", NumberedLabels(count) + "\r\n");
    PdfPrinter pdf(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(m.root()));
    LinePlatform platform{m.line_console, m.drives, pdf, m.clock};
    m.line_console.Type("A\nLABELS.LST\n" + name + "\n" + std::to_string(empty + 1) + "\n1\n1\nA\nL\n");
    ASSERT_EQ(KxLabel(platform), 0);
    const std::vector<std::string> screen = m.line_console.Lines();
    EXPECT_NE(std::find(screen.begin(), screen.end(), "Printed to LPT1-0002.pdf"), screen.end());
    const std::vector<fs::path> docs = Documents(m);
    ASSERT_EQ(docs.size(), 2u);

    // The test sheet: each label's outline and, dashed, its text area.
    std::vector<PdfOutline> outlines = PdfOutlines(docs[0]);
    ASSERT_EQ(outlines.size(), 2u * per_sheet);
    for (int place = 0; place < per_sheet; ++place) {
      const PlacedBox b = LabelBox(sheet, place);
      for (const bool dashed : {false, true}) {
        const double in = dashed ? kLabelInset : 0;
        const auto found = std::find_if(outlines.begin(), outlines.end(), [&](const PdfOutline& o) {
          return o.dashed == dashed && std::abs(o.x0 - (b.left + in)) < eps && std::abs(o.y0 - (b.top + in)) < eps &&
                 std::abs(o.x1 - (b.left + b.width - in)) < eps && std::abs(o.y1 - (b.top + b.height - in)) < eps;
        });
        EXPECT_NE(found, outlines.end()) << "label " << place + 1 << (dashed ? " text area" : " outline");
      }
    }
    EXPECT_EQ(PdfWords(docs[0]).size(), static_cast<size_t>(per_sheet)) << "every label's number";

    // The labels, from the start place: the places before it stay empty.
    EXPECT_EQ(PdfPageCount(docs[1]), 3);
    std::map<int, std::vector<int>> labels_on_page;
    for (const PdfWord& w : PdfWords(docs[1])) {
      const int k = LabelOf(w);
      const int slot = k - 1 + empty;
      const PlacedBox b = LabelBox(sheet, slot % per_sheet);
      EXPECT_EQ(w.page, slot / per_sheet + 1) << w.text;
      EXPECT_TRUE(w.x0 >= b.left + kLabelInset - eps && w.x1 <= b.left + b.width - kLabelInset + eps &&
                  w.y0 >= b.top + kLabelInset - eps && w.y1 <= b.top + b.height - kLabelInset + eps)
          << w.text << " [" << w.x0 << "," << w.y0 << " " << w.x1 << "," << w.y1 << "] outside label " << k << " ["
          << b.left << "," << b.top << " " << b.left + b.width << "," << b.top + b.height << "]";
      labels_on_page[w.page].push_back(k);
    }
    for (auto& [page, on] : labels_on_page) {
      std::sort(on.begin(), on.end());
      on.erase(std::unique(on.begin(), on.end()), on.end());
    }
    ASSERT_EQ(labels_on_page.size(), 3u);
    EXPECT_EQ(labels_on_page[1].size(), static_cast<size_t>(per_sheet - empty));
    EXPECT_EQ(labels_on_page[2].front(), per_sheet - empty + 1) << "the next sheet begins with the next label";
    EXPECT_EQ(labels_on_page[2].size(), static_cast<size_t>(per_sheet));
    EXPECT_EQ(labels_on_page[3].size(), static_cast<size_t>(empty));
  }
}

// KX_SHEET_OFFSET=DOWN,RIGHT, the printer's calibration, moves every mark
// of a sheet by that much.
TEST_F(SheetTest, SheetOffsetMovesEveryMark) {
  LabelRequest request;
  request.sheet = "L7163";
  request.job = LabelRequest::Job::kAlignment;
  std::vector<std::vector<PdfWord>> words;
  std::vector<std::vector<PdfOutline>> outlines;
  for (const char* offset : {"", "1,-1"}) {
    HeadlessMachine m;
    ::setenv("KX_PRINTER", "pdf", 1);
    ::setenv("KX_SHEET_OFFSET", offset, 1);
    std::unique_ptr<Printer> printer = MakeSystemPrinter(m.root());
    LinePlatform platform{m.line_console, m.drives, *printer, m.clock};
    ASSERT_EQ(PrintLabels(platform, request), 0);
    const std::vector<fs::path> docs = Documents(m);
    ASSERT_EQ(docs.size(), 1u);
    words.push_back(PdfWords(docs[0]));
    outlines.push_back(PdfOutlines(docs[0]));
  }
  const double mm = MillimetresToPoints(1);
  ASSERT_EQ(words[0].size(), 14u);
  ASSERT_EQ(words[1].size(), words[0].size());
  for (size_t i = 0; i < words[0].size(); ++i) {
    EXPECT_EQ(words[1][i].text, words[0][i].text);
    EXPECT_NEAR(words[1][i].x0 - words[0][i].x0, -mm, 0.01) << words[0][i].text;
    EXPECT_NEAR(words[1][i].y0 - words[0][i].y0, mm, 0.01) << words[0][i].text;
  }
  ASSERT_EQ(outlines[1].size(), outlines[0].size());
  for (size_t i = 0; i < outlines[0].size(); ++i) {
    EXPECT_NEAR(outlines[1][i].x0 - outlines[0][i].x0, -mm, 0.01);
    EXPECT_NEAR(outlines[1][i].y1 - outlines[0][i].y1, mm, 0.01);
  }
}

// The dialogue onto a sheet: the start place asked in the sheet's range,
// each copy on sheets of its own, labels that did not fit counted, the
// sheet's own paper, and where the job went.
TEST_F(SheetTest, DialogueOntoASheet) {
  HeadlessMachine m;
  // Label 3's first line is too long even at 20 characters to the inch.
  m.WriteFile("A:LABELS.LST", NumberedLabels(2) + "N3" + std::string(120, 'W') + "\r\nN3B\r\n\r\n");
  PdfSettings letter;
  letter.paper = Paper::kLetter;
  PdfPrinter pdf(PrinterSetup{}, letter, NumberedPdfFiles(m.root()));
  LinePlatform platform{m.line_console, m.drives, pdf, m.clock};
  // Place 15 is past the 14 labels of the sheet: a beep.
  m.line_console.Type("A\nLABELS.LST\nj8163\n15\n14\n1\n2\nL\n");
  ASSERT_EQ(KxLabel(platform), 0);
  const std::vector<std::string> screen = m.line_console.Lines();
  const std::vector<std::string> tail(screen.end() - 4, screen.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Press (Esc) to stop printing", "Press (Esc) to stop printing",
                                            "Labels cut to fit the sheet: 1", "Printed to LPT1-0001.pdf"}));
  EXPECT_NE(m.line_console.transcript().find("Start at which label of the first sheet (1-14)? 15\n\a"),
            std::string::npos)
      << m.line_console.transcript();
  EXPECT_EQ(m.line_console.beeps(), 1);
  const fs::path doc = Documents(m).at(0);
  EXPECT_NE(RunCommand("pdfinfo '" + doc.string() + "'").find("(A4)"), std::string::npos);
  // Copy 1: label 1 in the last place of sheet 1, labels 2 and 3 on sheet
  // 2; copy 2: labels 1 to 3 from the first place of sheet 3.
  std::map<int, std::vector<std::string>> pages;
  for (const PdfWord& w : PdfWords(doc)) pages[w.page].push_back(w.text.substr(0, 2));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1], (std::vector<std::string>{"N1", "N1", "N1"}));
  EXPECT_EQ(PdfPageCount(doc), 3);
}

// Only a printer that draws on paper takes a sheet's name: on the line
// printer 5160 is still a number of labels across, too many.
TEST_F(SheetTest, TheLinePrinterTakesNoSheetName) {
  HeadlessMachine m;
  m.WriteFile("A:LABELS.LST", NumberedLabels(1) + "N2A\r\n");
  EXPECT_EQ(m.RunLines(KxLabel, "A\nLABELS.LST\n5160\nl7163\n1\n1\n11\n1\n1\nL\n"), 0);
  EXPECT_EQ(m.line_console.beeps(), 1);
  EXPECT_EQ(m.printer.output().substr(0, 5), "N1A\r\n");
}

// Addresses as people have them, on a Letter and an A4 sheet: every word in
// a label's text area. With KX_PICTURE_DIR set the test sheet and the
// labels are kept there for the pictures of the manual
// (tools/make_pictures.sh lays one over the other).
TEST_F(SheetTest, AddressesOnLetterAndA4) {
  const std::vector<std::vector<std::string>> people = {
      {"Margaret Oduya-Lindqvist", "Flat 4, 117 Harbour View Road", "Bristol BS1 5TY"},
      {"John Smith", "12 Main Street", "Boston MA 02134"},
      {"Ana Lucia Ferreira", "Rua das Flores 88", "4050-265 Porto", "Portugal"},
      {"Dr. Pieter van den Berg", "Keizersgracht 321", "1016 EE Amsterdam", "Netherlands"},
      {"Chen Wei", "Apt 12B, 400 West 57th Street", "New York NY 10019"},
      {"Sophie Martin", "3 rue du Bac", "75007 Paris", "France"},
  };
  for (const char* sheet_name : {"5160", "L7163"}) {
    SCOPED_TRACE(sheet_name);
    const SheetType& sheet = *FindSheet(sheet_name);
    std::string file;
    for (int k = 0; k < sheet.labels(); ++k) {
      const std::vector<std::string>& p = people[static_cast<size_t>(k) % people.size()];
      for (size_t line = 0; line < 5; ++line) file += (line < p.size() ? p[line] : "") + "\r\n";
    }
    HeadlessMachine m;
    m.WriteFile("A:ADDRESS.LST", file + "\r\n");
    PdfPrinter pdf(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(m.root()));
    LinePlatform platform{m.line_console, m.drives, pdf, m.clock};
    m.line_console.Type(std::string("A\nADDRESS\n") + sheet_name + "\n1\n1\n1\nA\nL\n");
    ASSERT_EQ(KxLabel(platform), 0);
    const std::vector<fs::path> docs = Documents(m);
    ASSERT_EQ(docs.size(), 2u);
    const std::vector<PdfWord> words = PdfWords(docs[1]);
    ASSERT_FALSE(words.empty());
    for (const PdfWord& w : words) {
      bool inside = false;
      for (int place = 0; place < sheet.labels() && !inside; ++place) {
        const PlacedBox b = LabelBox(sheet, place);
        inside = w.x0 >= b.left + kLabelInset - 0.05 && w.x1 <= b.left + b.width - kLabelInset + 0.05 &&
                 w.y0 >= b.top + kLabelInset - 0.05 && w.y1 <= b.top + b.height - kLabelInset + 0.05;
      }
      EXPECT_TRUE(inside) << w.text;
    }
    if (const char* dir = std::getenv("KX_PICTURE_DIR"); dir && *dir) {
      fs::copy_file(docs[0], fs::path(dir) / ("test-sheet-" + std::string(sheet_name) + ".pdf"),
                    fs::copy_options::overwrite_existing);
      fs::copy_file(docs[1], fs::path(dir) / ("labels-" + std::string(sheet_name) + ".pdf"),
                    fs::copy_options::overwrite_existing);
    }
  }
}

// A print command that hangs is given up on with Escape, polled while it
// runs: it is ended, the job asked for again, and Q stops.
TEST_F(SheetTest, EscapeEndsAHangingPrintCommand) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", "ONE\r\n\r\nTWO\r\n\r\n");
  ::setenv("KX_PRINTER", "pdf:sleep 30", 1);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(m.root());
  LinePlatform platform{m.line_console, m.drives, *printer, m.clock};
  // Printing two labels one across looks for Escape 8 times; the key comes
  // at the third look while the command runs.
  m.line_console.PressKeyAtCheck(11, 27);
  m.line_console.Type("A\nONE.LST\n1\n1\n7\n1\n1\nL\nQ\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(KxLabel(platform), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const std::vector<std::string> screen = m.line_console.Lines();
  const std::vector<std::string> tail(screen.end() - 5, screen.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Stopped waiting for sleep 30.", "Type 'Q' to stop printing, or",
                                            "Make output device ready, then", "press [Enter]Q", "Printing stopped."}));
}

// A wrong setting refuses the job, saying why, and the job is asked for
// again; the program ran until then.
TEST_F(SheetTest, AWrongSettingRefusesOnlyTheJob) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", "ONE\r\n\r\nTWO\r\n\r\n");
  ::setenv("KX_PRINTER", "pdf", 1);
  ::setenv("KX_PAPER", "legal", 1);
  std::unique_ptr<Printer> printer = MakeSystemPrinter(m.root());
  LinePlatform platform{m.line_console, m.drives, *printer, m.clock};
  m.line_console.Type("A\nONE.LST\n1\n1\n7\n1\n1\nL\n\nQ\n");
  EXPECT_EQ(KxLabel(platform), 1);
  const std::vector<std::string> screen = m.line_console.Lines();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "KX_PAPER must be letter or a4, not \"legal\"."), 2);
  EXPECT_EQ(screen.back(), "Printing stopped.");
}

}  // namespace
}  // namespace kx
