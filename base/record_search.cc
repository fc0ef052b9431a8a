/*
 * Finds a record by walking the index from position 1, draining waiting keys before each entry so
 * that Escape ends the walk. A cheap test on the entry spares most data record reads.
 */
#include "base/record_search.h"

#include "common/database/field_layout.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"

namespace kx {

bool PretestPasses(std::string_view entry, size_t at, std::string_view pretest) {
  // Testing `at` first keeps the unsigned subtraction from wrapping.
  if (at > entry.size() || entry.size() - at < pretest.size()) return false;
  for (size_t i = 0; i < pretest.size(); ++i) {
    char c = entry[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != pretest[i]) return false;
  }
  return true;
}

bool EscapeTyped(Console& console) {
  bool escape = false;
  while (console.KeyWaiting()) {
    int key = console.ReadKey();
    if (key == 0) {
      // An extended key: its scan code follows and is dropped with it.
      if (console.KeyWaiting()) console.ReadKey();
    } else if (key == kKeyEscape) {
      // The loop goes on, so keys typed after Escape are dropped too.
      escape = true;
    }
  }
  return escape;
}

KeySearchResult KeySearch(BaseSession& s, std::string_view typed) {
  const std::string text = UpperCase(typed);
  const size_t k = text.size();
  // For SMY the entry is tested for SM only; the record decides the rest.
  const size_t pretest = k == 1 ? 1 : 2;
  if (k == 0) return {};
  for (int p = 1; p <= s.record_count; ++p) {
    if (EscapeTyped(s.console)) return KeySearchResult{0, true};
    std::string entry = s.ReadEntry(p);
    if (IsDeletedEntry(entry)) continue;
    if (!PretestPasses(entry, 0, std::string_view(text).substr(0, pretest))) continue;
    std::string record = s.ReadRecord(EntryRecordNumber(entry));
    // Returns the index position, not the data record number.
    if (UpperCase(std::string_view(record).substr(0, k)) == text) return KeySearchResult{p, false};
  }
  return {};
}

}  // namespace kx
