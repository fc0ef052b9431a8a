/*
 * Builds one record's label by walking the format's items in order and passing pieces of text to
 * the line sink. What is written depends on state carried between items: whether the line shows
 * anything yet, whether blanks are being dropped, and how many line ends are still owed. The last
 * line stays open for the caller to end.
 */
#include "print/label_writer.h"

#include <cstddef>
#include <optional>

#include "print/item_value.h"

namespace kx {

std::string SqueezedValue(std::string_view value) {
  std::string squeezed;
  squeezed.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Skips a blank when another follows, so the last one of a run is kept, even at the front: "
    // 12.50" becomes " 12.50".
    if (value[i] == ' ' && i + 1 < value.size() && value[i + 1] == ' ') continue;
    squeezed += value[i];
  }
  // At most one blank can be left at the end here, so one pop is enough, and a value of blanks
  // alone becomes empty.
  if (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return squeezed;
}

void WriteLabel(const ReportFormat& format, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values, int position, ReportTotals& totals, LineSink& out) {
  int owed_lines = 0;      // format lines that stayed empty and were not ended
  bool visible = false;    // something visible stands on the current line
  bool suppress = false;   // the last field was empty: drop the blanks after it
  for (size_t k = 0; k < format.items.size(); ++k) {
    const FormatItem& item = format.items[k];
    switch (item.kind) {
      case ItemKind::kField: {
        const size_t i = static_cast<size_t>(item.number - 1);
        // Item numbers count from 1. An item that names no field is skipped and leaves the blanks
        // rule as it was.
        if (item.number < 1 || i >= values.size() || i >= fields.size()) break;
        const std::string value = FieldItemValue(fields, i, values[i], totals);
        if (value.find_first_not_of(' ') != std::string::npos) visible = true;
        const std::string squeezed = SqueezedValue(value);
        suppress = squeezed.empty();
        if (!suppress) out.Write(squeezed + " ");
        break;
      }
      case ItemKind::kBlanks:
        if (!suppress) out.Write(std::string(static_cast<size_t>(item.number + 1), ' '));
        break;
      case ItemKind::kText:
        out.Write(item.text + " ");
        visible = true;
        break;
      case ItemKind::kRecordNumber:
        out.Write(RecordNumberText(position));
        visible = true;
        break;
      case ItemKind::kComputed: {
        const std::optional<std::string> value = ComputedItemValue(item, fields, values, totals);
        if (!value) break;
        out.Write(*value + " ");
        visible = true;
        break;
      }
      case ItemKind::kBackspace: out.Write("\b"); break;
      case ItemKind::kTab: TabToColumn(item.number, out); break;
      case ItemKind::kLineBreak:
        if (visible) {
          out.EndLine();
          visible = false;
        } else {
          ++owed_lines;
        }
        // Owed lines are paid only when the break is the last item. With NAME, ADDR, CITY and five
        // breaks, an empty ADDR ends two lines and owes three, which are written here.
        if (k + 1 == format.items.size()) {
          for (; owed_lines > 0; --owed_lines) out.EndLine();
        }
        break;
    }
    // Runs after every item, so an empty field on a line that already shows something does not
    // drop the blanks after it.
    if (visible) suppress = false;
  }
}

}  // namespace kx
