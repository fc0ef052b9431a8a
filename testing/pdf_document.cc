/*
 * Runs poppler's command-line tools and picks the answers out of their text by plain string
 * searches, without an XML parser. The readers therefore lean on how the tools lay out their
 * output, such as attributes written name="value" and a path with its style on one line. Nothing
 * is kept between calls, so each one runs its tool again.
 */
#include "testing/pdf_document.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "testing/terminal_session.h"

namespace kx {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Gives -1 for a missing attribute. For xMin="56.8" the skip of size + 2 passes xMin=" and stod
// stops at the closing quote.
double Attribute(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 2));
}

}  // namespace

int PdfPageCount(const std::filesystem::path& pdf) {
  std::istringstream info(RunCommand("pdfinfo " + Quoted(pdf)));
  std::string line;
  while (std::getline(info, line)) {
    // stoi skips the blanks that pad the number.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return 0;
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
  const std::string html = RunCommand("pdftotext -bbox " + Quoted(pdf) + " -");
  std::vector<PdfWord> words;
  int page = 0;
  for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    // Words carry no page number of their own, so the page tags passed so far are counted.
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    const size_t close = html.find('>', at);
    const size_t end = html.find("</word>", close);
    const std::string tag = html.substr(at, close - at);
    words.push_back(PdfWord{page, Attribute(tag, "xMin"), Attribute(tag, "yMin"), Attribute(tag, "xMax"),
                            Attribute(tag, "yMax"), html.substr(close + 1, end - close - 1)});
  }
  return words;
}

std::vector<PdfOutline> PdfOutlines(const std::filesystem::path& pdf, int page) {
  // The process id keeps test processes running side by side off each other's file.
  const std::filesystem::path svg =
      std::filesystem::temp_directory_path() / ("kx-outlines-" + std::to_string(::getpid()) + ".svg");
  const std::string p = std::to_string(page);
  RunCommand("pdftocairo -svg -f " + p + " -l " + p + " " + Quoted(pdf) + " " + Quoted(svg));
  std::istringstream in(RunCommand("cat " + Quoted(svg)));
  std::filesystem::remove(svg);
  std::vector<PdfOutline> outlines;
  std::string line;
  while (std::getline(in, line)) {
    // A stroked rectangle: d="M x0 y0 L x1 y0 L x1 y1 L x0 y1 Z ..."; the
    // glyphs are filled paths ("stroke:none").
    if (line.find("<path") == std::string::npos || line.find("stroke-width") == std::string::npos) continue;
    const size_t d = line.find(" d=\"");
    if (d == std::string::npos) continue;
    std::istringstream path(line.substr(d + 4));
    std::string m, l1, l2;
    double x0, y0, x1, y1a, x1b, y1;
    // In "M 10 20 L 50 20 L 50 80" the first and third points are opposite corners, giving 10, 20,
    // 50, 80. A curve fails the letter checks.
    if (path >> m >> x0 >> y0 >> l1 >> x1 >> y1a >> l2 >> x1b >> y1 && m == "M" && l1 == "L" && l2 == "L") {
      outlines.push_back(PdfOutline{x0, y0, x1b, y1, line.find("stroke-dasharray") != std::string::npos});
    }
  }
  return outlines;
}

std::filesystem::path OnlyPdfIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() == ".pdf") found.push_back(e.path());
  }
  // EXPECT lets the function go on to return a path; ASSERT needs a void function.
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? std::filesystem::path() : found[0];
}

void KeepPicture(const std::filesystem::path& pdf, const std::string& name) {
  const char* dir = std::getenv("KX_PICTURE_DIR");
  if (dir && *dir) {
    // Without overwrite_existing a second run would throw on the copy already there.
    std::filesystem::copy_file(pdf, std::filesystem::path(dir) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace kx
