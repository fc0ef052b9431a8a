#include "base/quick_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/kx_base.h"
#include "platform/terminal/headless_console.h"
#include "platform/printing/pdf_printer.h"
#include "testing/headless_machine.h"
#include "testing/pdf_document.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

TEST(QuickLabel, SqueezeLeavesOneBlankOfEveryRun) {
  EXPECT_EQ(SqueezeBlanks("JOHN        SMITH     "), "JOHN SMITH ");
  EXPECT_EQ(SqueezeBlanks("   A  B"), " A B");
  EXPECT_EQ(SqueezeBlanks("    "), " ");
  EXPECT_EQ(SqueezeBlanks(""), "");
}

TEST(QuickLabel, Lines) {
  const std::string col30(29, ' ');
  struct Case {
    const char* what;
    std::vector<std::string> values;
    std::string label;
  };
  const Case cases[] = {
      {"all twelve",
       {"JOHN           ", "SMITH     ", "12 MAIN   STREET", "APT 4", "BOSTON    ", "MA", "02134", "USA  ", "x", "y",
        "z", "VIP  "},
       "JOHN SMITH \r\n"
       "12 MAIN   STREET\r\n"
       "APT 4\r\n"
       "BOSTON MA 02134 USA \r\n" +
           col30 + "VIP  \r\n"
                   "\r\n"},
      {"fourth starts with three blanks",
       {"JOHN", "SMITH", "12 MAIN ST", "   4B", "BOSTON", "MA", "02134", "USA", "", "", "", "12"},
       "JOHN SMITH\r\n"
       "12 MAIN ST\r\n"
       "BOSTON MA 02134 USA\r\n"
       "\r\n" +
           col30 + "12\r\n"
                   "\r\n"},
      {"fourth with two blanks first", {"A", "B", "C", "  D"}, "A B\r\nC\r\n  D\r\n \r\n" + col30 + "\r\n\r\n"},
      {"three fields, the rest empty",
       {"ANN  ", "LEE  ", "OAK ROAD  "},
       "ANN LEE \r\nOAK ROAD  \r\n \r\n\r\n" + col30 + "\r\n\r\n"},
      {"no record yet", {}, " \r\n\r\n \r\n\r\n" + col30 + "\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuickLabelText(c.values), c.label) << c.what;
}

// Twelve fields, enough for every line of the label.
const std::vector<FieldDef> kLabelFields = {
    {"FIRST", 10}, {"LAST", 10}, {"STREET", 20}, {"APT", 10}, {"CITY", 12}, {"ST", 2},
    {"ZIP", 5},    {"COUNTRY", 8}, {"F9", 1},    {"F10", 1}, {"F11", 1},   {"NOTE", 6}};

// Adds one record, then presses the quick-label key at the key field of the
// next one: the record just added is still in memory.
const char* const kAddThenLabel =
    "ADD{ENTER}JOHN{ENTER}SMITH{ENTER}12 MAIN   STREET{ENTER}{ENTER}BOSTON{ENTER}MA{ENTER}02134{ENTER}"
    "USA{ENTER}{ENTER}{ENTER}{ENTER}VIP{ENTER}Y{ENTER}{F12}";

const std::string kAddedLabel = "JOHN SMITH \r\n"
                                "12 MAIN   STREET    \r\n"
                                "BOSTON MA 02134 USA \r\n"
                                "\r\n" +
                                std::string(29, ' ') + "VIP   \r\n"
                                                       "\r\n";

class QuickLabelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSampleDatabase(m, "A:LABELS", kLabelFields, {});
    m.context.database = "A:LABELS";
    m.context.record_length = -1;
  }
  HeadlessMachine m;
};

TEST_F(QuickLabelRun, PrintsTheRecordInMemoryAndTheQuestionGoesOn) {
  // After the label, the key field still takes its answer: Enter on the
  // empty field ends ADD and shows the menu.
  RunResult r = m.Run(RunKxBase, std::string(kAddThenLabel) + "{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.printer.output(), kAddedLabel);
  EXPECT_EQ(m.console.RowText(1), "A:LABELS: 1 Records") << m.console.Dump();

  // At the command question too, twice: a database just loaded has no
  // record in memory, so the label is blank.
  m.context.record_length = -1;
  r = m.Run(RunKxBase, "{F12}{F12}END{ENTER}Q{ENTER}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.error, "");
  const std::string blank_label = " \r\n" + std::string(20, ' ') + "\r\n \r\n\r\n" + std::string(35, ' ') + "\r\n\r\n";
  EXPECT_EQ(m.printer.output(), kAddedLabel + blank_label + blank_label);
  // Every quick label is a print job of its own.
  EXPECT_EQ(m.printer.jobs(), (std::vector<std::string>{kAddedLabel, blank_label, blank_label}));
}

// A printer that cannot be written ends the program with the error's
// message; the record being entered is not stored and the records and
// index stay as they were.
TEST_F(QuickLabelRun, PrinterErrorEndsTheProgramWithTheFilesIntact) {
  WriteSampleDatabase(m, "A:LABELS", kLabelFields, {{"ANN", "LEE"}});
  const std::string hdr = m.ReadFile("A:LABELS.HDR"), dta = m.ReadFile("A:LABELS.DTA"),
                    inx = m.ReadFile("A:LABELS.INX");
  m.printer.set_failing(true);
  RunResult r = m.Run(RunKxBase, "ADD{ENTER}JOHN{ENTER}SMITH{ENTER}{F12}MORE{ENTER}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.error, "Device I/O Error");
  EXPECT_EQ(r.exit.target, "");
  EXPECT_EQ(m.console.keys_left(), 5u);  // "MORE" and Enter were never read
  EXPECT_EQ(m.ReadFile("A:LABELS.HDR"), hdr);
  // ADD put its end marker past the new slot before asking; nothing else.
  EXPECT_EQ(m.ReadFile("A:LABELS.DTA"), dta + DataEndMarker(MakeLayout(kLabelFields)));
  EXPECT_EQ(m.ReadFile("A:LABELS.INX"), inx);
}

// On the PDF printer the label is placed where the line printer puts it
// (the label stock's own calibration), and the instruction row says which
// file it became; the question goes on.
TEST_F(QuickLabelRun, APdfLabelSaysWhereItWent) {
  PdfPrinter pdf(PrinterSetup{}, PdfSettings{}, NumberedPdfFiles(m.root()));
  Platform platform{m.console, m.drives, pdf, m.clock};
  m.console.Type(std::string(kAddThenLabel));
  try {
    RunKxBase(platform, m.context);
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(m.console.RowText(24), "Printed to LPT1-0001.pdf") << m.console.Dump();
  const std::vector<PdfWord> words = PdfWords(m.root() / "LPT1-0001.pdf");
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0].text, "JOHN");
  EXPECT_NEAR(words[0].x0, 0, 0.01);
}

// The printer of a real run, piping each label to the KX_PRINTER command.
class CommandPrinterRun : public QuickLabelRun {
 protected:
  RunResult RunWithPrinterCommand(const std::string& command, std::string_view script) {
    ::setenv("KX_PRINTER", command.c_str(), 1);
    std::unique_ptr<Printer> printer = MakeSystemPrinter(m.root());
    ::unsetenv("KX_PRINTER");
    Platform platform{m.console, m.drives, *printer, m.clock};
    m.console.Type(script);
    RunResult r;
    try {
      r.exit = RunKxBase(platform, m.context);
    } catch (const KeysExhausted&) {
      r.keys_ran_out = true;
    }
    return r;
  }
};

TEST_F(CommandPrinterRun, LabelGoesThroughTheCommand) {
  const std::filesystem::path out = m.root() / "printed";
  RunResult r = RunWithPrinterCommand("cat > '" + out.string() + "'", std::string(kAddThenLabel) + "{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(r.exit.error, "");
  std::ifstream in(out, std::ios::binary);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, kAddedLabel);
}

TEST_F(CommandPrinterRun, FailingCommandEndsTheProgram) {
  const std::string dta_before = m.ReadFile("A:LABELS.DTA");
  RunResult r = RunWithPrinterCommand("cat >/dev/null; exit 3", "{F12}END{ENTER}Q{ENTER}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.error, "Device I/O Error");
  EXPECT_EQ(m.console.keys_left(), 6u);  // END, Enter, Q, Enter never read
  EXPECT_EQ(m.ReadFile("A:LABELS.DTA"), dta_before);
}

}  // namespace
}  // namespace kx
