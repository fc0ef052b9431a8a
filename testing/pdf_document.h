// What a PDF document shows, read back with poppler's tools for the tests
// of the PDF printer: its pages, the words on them and where they stand, and
// the outlines drawn. All measures in points from the page's top-left
// corner.
#ifndef KX_TESTING_PDF_DOCUMENT_H_
#define KX_TESTING_PDF_DOCUMENT_H_

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct PdfWord {
  int page;  // from 1
  double x0, y0, x1, y1;
  std::string text;
};

struct PdfOutline {
  double x0, y0, x1, y1;
  bool dashed;
};

// pdfinfo's page count; 0 when it cannot tell.
int PdfPageCount(const std::filesystem::path& pdf);
// The words of every page, with their boxes (pdftotext -bbox).
std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf);
// The rectangles stroked on one page (pdftocairo -svg).
std::vector<PdfOutline> PdfOutlines(const std::filesystem::path& pdf, int page = 1);

// The one PDF document in `folder` (where the printer delivers); a test
// failure when there is none (an empty path) or more than one.
std::filesystem::path OnlyPdfIn(const std::filesystem::path& folder);
// With KX_PICTURE_DIR set, keeps a copy of `pdf` there under `name`
// (tools/make_pictures.sh turns them into the pictures of the manual).
void KeepPicture(const std::filesystem::path& pdf, const std::string& name);

}  // namespace kx

#endif  // KX_TESTING_PDF_DOCUMENT_H_
