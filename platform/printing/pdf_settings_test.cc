#include "platform/printing/pdf_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kx {
namespace {

namespace fs = std::filesystem;

// Numbers are decimal, nothing else: no hexadecimal, exponent, infinity,
// or a sign where none belongs.
TEST(PdfSettings, NumbersAreDecimalOnly) {
  struct Case {
    const char* text;
    bool negative_allowed;
    std::optional<double> value;
  };
  for (const Case& c : {Case{"6.35", false, 6.35}, Case{" 12 ", false, 12}, Case{".5", false, 0.5},
                        Case{"-1.5", true, -1.5}, Case{"-1.5", false, std::nullopt}, Case{"0x10", false, std::nullopt},
                        Case{"1e1", false, std::nullopt}, Case{"inf", false, std::nullopt},
                        Case{"nan", false, std::nullopt}, Case{"+1", true, std::nullopt},
                        Case{"1.2.3", false, std::nullopt}, Case{".", false, std::nullopt},
                        Case{"", false, std::nullopt}, Case{"1 2", false, std::nullopt}}) {
    EXPECT_EQ(DecimalNumber(c.text, c.negative_allowed), c.value) << c.text;
  }
}

// The system's paper file is read as any outside file: a FIFO or a device
// in its place is never waited on nor read without end, and only the
// beginning of a regular file counts.
TEST(PdfSettings, PapersizeFileIsReadOnlyAsABoundedRegularFile) {
  const fs::path dir = fs::temp_directory_path() / ("kx-papersize-odd-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(PaperFromFile(dir / "fifo"), Paper::kLetter);
  EXPECT_EQ(PaperFromFile("/dev/zero"), Paper::kLetter);
  EXPECT_EQ(PaperFromFile(dir), Paper::kLetter);
  std::ofstream(dir / "long") << std::string(kMaxPapersizeBytes, '#') << "\na4\n";
  EXPECT_EQ(PaperFromFile(dir / "long"), Paper::kLetter);
  std::ofstream(dir / "short") << "# the paper\na4\n";
  fs::create_symlink(dir / "short", dir / "link");
  EXPECT_EQ(PaperFromFile(dir / "link"), Paper::kA4);
  fs::remove_all(dir);
}

class PdfSettingsFromEnvironment : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (const char* name : {"KX_PAPER", "KX_PDF_OFFSET", "KX_PDF_MARGIN", "KX_SHEET_OFFSET"}) ::unsetenv(name);
  }
  static std::string Refusal(PdfJob job) {
    try {
      ReadPdfSettings("pdf", "/nonexistent", job);
    } catch (const PrintJobRefused& e) {
      return e.what();
    }
    return "";
  }
};

// A wrong value is named with the values it may have, and only a job that
// uses the setting is refused.
TEST_F(PdfSettingsFromEnvironment, WrongValuesAreNamedByTheJobsThatUseThem) {
  struct Case {
    const char* name;
    const char* value;
    const char* refused_page;   // a report page
    const char* refused_sheet;  // a named label sheet
  };
  for (const Case& c :
       {Case{"KX_PAPER", "legal", "KX_PAPER must be letter or a4, not \"legal\".", ""},
        Case{"KX_PDF_OFFSET", "0x10,0",
             "KX_PDF_OFFSET must be TOP,LEFT in millimetres (each 0 to 200, for example 14.8,0), not \"0x10,0\".", ""},
        Case{"KX_PDF_MARGIN", "51", "KX_PDF_MARGIN must be millimetres from 0 to 50 (for example 6.35), not \"51\".", ""},
        Case{"KX_PDF_MARGIN", "0x10", "KX_PDF_MARGIN must be millimetres from 0 to 50 (for example 6.35), not \"0x10\".",
             ""},
        Case{"KX_SHEET_OFFSET", "1,-11", "",
             "KX_SHEET_OFFSET must be DOWN,RIGHT in millimetres (each -10 to 10, for example 1.5,-0.5), not \"1,-11\"."},
        Case{"KX_SHEET_OFFSET", "1", "",
             "KX_SHEET_OFFSET must be DOWN,RIGHT in millimetres (each -10 to 10, for example 1.5,-0.5), not \"1\"."}}) {
    ::setenv(c.name, c.value, 1);
    EXPECT_EQ(Refusal(PdfJob::kPage), c.refused_page) << c.name << "=" << c.value;
    EXPECT_EQ(Refusal(PdfJob::kSheet), c.refused_sheet) << c.name << "=" << c.value;
    ::unsetenv(c.name);
  }
  // The margin is not read when an offset puts the page.
  ::setenv("KX_PDF_MARGIN", "nonsense", 1);
  ::setenv("KX_PDF_OFFSET", "0,0", 1);
  EXPECT_EQ(Refusal(PdfJob::kPage), "");
  ::setenv("KX_SHEET_OFFSET", "1.5,-0.5", 1);
  const PdfSettings s = ReadPdfSettings("pdf", "/nonexistent", PdfJob::kSheet);
  EXPECT_EQ(s.sheet_down_mm, 1.5);
  EXPECT_EQ(s.sheet_right_mm, -0.5);
}

// Where a page of the line printer goes: inside the margins, centred
// across, scaled down evenly where it does not fit; with an offset, or as
// labels on continuous stock, the line printer's page exactly.
TEST(PdfSettings, PageInsideTheMarginsOrAtTheOffset) {
  struct Case {
    const char* what;
    Paper paper;
    bool offset_given;
    double margin_mm;
    int page_length;
    LinePlacement placement;
    double scale, top, left;  // points
  };
  const double m = MillimetresToPoints(6.35);
  const double a4_width = MillimetresToPoints(210);
  const double a4_scale = (a4_width - 2 * m) / 576;
  for (const Case& c : {
           Case{"Letter: 66 lines in 10.5 inches", Paper::kLetter, false, 6.35, 66, LinePlacement::kInsideMargins,
                10.5 / 11, m, (612 - 576 * 10.5 / 11) / 2},
           Case{"A4: 80 columns in 197.3 mm", Paper::kA4, false, 6.35, 66, LinePlacement::kInsideMargins, a4_scale, m,
                m},
           Case{"a shorter page is not scaled up", Paper::kLetter, false, 6.35, 60, LinePlacement::kInsideMargins, 1, m,
                18},
           Case{"no margin", Paper::kLetter, false, 0, 66, LinePlacement::kInsideMargins, 1, 0, 18},
           Case{"an offset keeps the line printer's page", Paper::kA4, true, 6.35, 66, LinePlacement::kInsideMargins, 1,
                MillimetresToPoints(14.8), 0},
           Case{"labels on continuous stock", Paper::kLetter, false, 6.35, 66, LinePlacement::kAsLinePrinter, 1, 0, 0},
       }) {
    PdfSettings s;
    s.paper = c.paper;
    s.offset_given = c.offset_given;
    s.top_mm = c.offset_given ? 14.8 : 0;
    s.margin_mm = c.margin_mm;
    const PaperGeometry g = SheetFor(s, c.page_length, c.placement);
    EXPECT_NEAR(g.scale, c.scale, 1e-9) << c.what;
    EXPECT_NEAR(g.top, c.top, 1e-9) << c.what;
    EXPECT_NEAR(g.left, c.left, 1e-9) << c.what;
  }
  EXPECT_NEAR(a4_scale, 0.971, 0.0005);
}

}  // namespace
}  // namespace kx
