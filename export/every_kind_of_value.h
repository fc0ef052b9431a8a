// For tests: a database of values of every kind an export must carry
// whole, read back by outside programs (sqlite3, the spreadsheet).
#ifndef KX_EXPORT_EVERY_KIND_OF_VALUE_H_
#define KX_EXPORT_EVERY_KIND_OF_VALUE_H_

#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "export/export_formats.h"

namespace kx {

// Values of every kind a database holds: text with a comma, a quote,
// leading blanks, a blank field, text that looks like a number or a formula;
// whole, decimal, negative, small and large numbers, and letters in a
// numeric field.
struct EveryKindOfValue {
  Layout layout = MakeLayout({{"NAME", 12}, {"CITY, STATE", 14}, {"AMOUNT#", 12}, {"CO\"DE", 6}});
  std::vector<std::vector<std::string>> values = {
      {"SMITH", "BOSTON, MA", "  12.50", "007"},
      {"O\"NEIL", "", "0.25", "=1+1"},
      {"  Adams", "say \"hi\"", "-3", "+12"},
      {"Baker", "Austin", "abc", ""},
      {"Zorn", "El Paso", "1234567.89", "-"},
      {"Young", "Re\"\"no", "-0.0125", "\"\"X\""},
  };
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    for (const auto& v : values) records.push_back(JoinRecord(layout, v));
    return records;
  }
  // What a reader must find in the record rows: texts without trailing
  // blanks; numbers as their value.
  std::string Text(size_t record, int field) const { return ExportValue(layout, field, Records()[record]); }
};

}  // namespace kx

#endif  // KX_EXPORT_EVERY_KIND_OF_VALUE_H_
