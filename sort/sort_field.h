// Reading the user's answer to a sort field question: a field name (or the
// first characters of one), or the form name,start,width that sorts on
// `width` characters of the field from its character `start`.
#ifndef KX_SORT_SORT_FIELD_H_
#define KX_SORT_SORT_FIELD_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "sort/sort_key.h"

namespace kx {

inline constexpr int kMaxSubstringOffset = 65;
inline constexpr int kMaxSubstringWidth = 65;

struct SortFieldAnswer {
  std::string name;
  bool substring = false;  // the name,start,width form
  bool valid = true;       // false: a refused substring form, which names no field
  int offset = 0;          // start - 1
  int width = 0;
};

// A comma at the second character or later makes the substring form; an
// answer that begins with a comma is a name as it stands. Start and width
// are read as numbers and rounded; the form is valid with a second comma, an
// offset of 0 to 65 and a width of 1 to 65.
SortFieldAnswer ParseSortFieldAnswer(std::string_view answer);

// The sort field for the chosen field. A numeric field (name ending in "#")
// gives a numeric part, also when only a substring of it is used: the
// characters of the substring are read as the number.
SortField MakeSortField(const Layout& layout, int field_index, const SortFieldAnswer& answer, bool ascending);

}  // namespace kx

#endif  // KX_SORT_SORT_FIELD_H_
