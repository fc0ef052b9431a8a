/*
 * Holds the table of label sheets and finds an entry by its name or one of its aliases. The table
 * is built on first use and lives until the program ends, so the pointers FindSheet gives out need
 * no owner and can be kept.
 */
#include "label/sheet_catalogue.h"

#include <cctype>
#include <string>

#include "common/database/text_items.h"

namespace kx {

namespace {

// Turns inches into the table's millimetres: In(2.625) is 66.675. The Letter rows are written in
// inches, the A4 rows in millimetres directly.
constexpr double In(double inches) { return inches * 25.4; }

// The lengths must match too, so "516" does not find 5160. The casts are needed because
// std::toupper is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// The rows are filled by position, so their order must follow the members of SheetType; two
// swapped measures would still compile.
const std::vector<SheetType>& SheetCatalogue() {
  // name, aliases, paper, across, down, label width, height, left, top,
  // pitch across, down.
  static const std::vector<SheetType> sheets = {
      {"5160", "5260 5960 8160 8460 18160", Paper::kLetter, 3, 10, In(2.625), In(1), In(0.1875), In(0.5), In(2.75), In(1)},
      {"5161", "8161", Paper::kLetter, 2, 10, In(4), In(1), In(0.15625), In(0.5), In(4.1875), In(1)},
      {"5162", "8162", Paper::kLetter, 2, 7, In(4), In(4.0 / 3), In(0.15625), In(5.0 / 6), In(4.1875), In(4.0 / 3)},
      {"5163", "8163", Paper::kLetter, 2, 5, In(4), In(2), In(0.15625), In(0.5), In(4.1875), In(2)},
      {"5164", "8164", Paper::kLetter, 2, 3, In(4), In(10.0 / 3), In(0.15625), In(0.5), In(4.1875), In(10.0 / 3)},
      {"5167", "8167", Paper::kLetter, 4, 20, In(1.75), In(0.5), In(0.28125), In(0.5), In(2.0625), In(0.5)},
      {"L7159", "J8159", Paper::kA4, 3, 8, 63.5, 33.9, 7.25, 12.9, 66.04, 33.9},
      {"L7160", "J8160", Paper::kA4, 3, 7, 63.5, 38.1, 7.25, 15.15, 66.04, 38.1},
      {"L7161", "J8161", Paper::kA4, 3, 6, 63.5, 46.6, 7.25, 8.85, 66.04, 46.6},
      {"L7162", "J8162", Paper::kA4, 2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9},
      {"L7163", "J8163", Paper::kA4, 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1},
      {"L7165", "J8165", Paper::kA4, 2, 4, 99.1, 67.7, 4.65, 13.1, 101.6, 67.7},
  };
  return sheets;
}

const SheetType* FindSheet(std::string_view name) {
  name = TrimBlanks(name);
  if (name.empty()) return nullptr;
  for (const SheetType& sheet : SheetCatalogue()) {
    if (SameName(name, sheet.name)) return &sheet;
    std::string_view aliases = sheet.aliases;
    while (!aliases.empty()) {
      const size_t end = aliases.find(' ');
      if (SameName(name, aliases.substr(0, end))) return &sheet;
      // The last alias has no blank after it. Without this test npos + 1 would wrap to 0 and the
      // loop would never end.
      aliases = end == std::string_view::npos ? std::string_view() : aliases.substr(end + 1);
    }
  }
  return nullptr;
}

}  // namespace kx
