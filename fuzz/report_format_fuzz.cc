// Any bytes at all read as a report format file: reading never crashes, and
// a format the program accepts lays out its headings and a record's detail
// lines without fault, every computed value in exactly its width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/computed_column.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace {

const std::vector<kx::FieldDef> kFields = {{"NAME", 10}, {"PRICE#", 8}, {"COST#", 6}, {"TAX#", 4},
                                           {"YR*", 2},    {"Q#", 3},     {"A-B", 5}};
const std::vector<std::string> kValues = {"SMITH     ", "  12.50 ", "-3    ", "1E30", "86", "   ", "77   "};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kx::ReportFormat format = kx::ParseFormatFile(bytes);
  if (kx::FormatProblem(format, static_cast<int>(kFields.size()))) return 0;
  kx::MeasureFormat(format, kFields);
  kx::LinesSink out;
  kx::WriteHeadings(format, kFields, out);
  kx::ReportTotals totals;
  kx::WriteDetail(format, kFields, kValues, 9999, totals, out);
  for (const kx::FormatItem& item : format.items) {
    if (item.kind != kx::ItemKind::kComputed) continue;
    const kx::ComputedColumn& c = item.computed;
    const double v = kx::EvaluateExpression(c.expression, kFields, kValues);
    const std::string text = kx::FormatComputedValue(v, c.format_width, c.decimals);
    if (text.size() != static_cast<size_t>(c.format_width < 0 ? 0 : c.format_width)) __builtin_trap();
  }
  return 0;
}
