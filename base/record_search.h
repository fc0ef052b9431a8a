// Walking the index in search of records. Walks look for a waiting key
// between records so that Escape can stop a long search, and read index
// entries through the index cache; a data record is read only for an entry
// whose two stored characters already agree with what is looked for.
#ifndef KX_BASE_RECORD_SEARCH_H_
#define KX_BASE_RECORD_SEARCH_H_

#include <string_view>

#include "base/base_session.h"

namespace kx {

// True when the characters of `entry` from `at` on are `pretest`, letters of
// either case matching the upper-case `pretest`.
bool PretestPasses(std::string_view entry, size_t at, std::string_view pretest);

// Reads every key typed meanwhile; true when one of them was Escape (the
// others are dropped).
bool EscapeTyped(Console& console);

struct KeySearchResult {
  int position = 0;  // 0: not found
  bool escaped = false;
};

// The first record, in index order, whose stored record begins with `typed`
// (letters of either case match; a text longer than the key field runs on
// into the next field). Deleted records are skipped.
KeySearchResult KeySearch(BaseSession& s, std::string_view typed);

}  // namespace kx

#endif  // KX_BASE_RECORD_SEARCH_H_
