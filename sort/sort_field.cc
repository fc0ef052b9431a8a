/*
 * Turns a typed answer into the position, width and direction of one key part.
 * ParseSortFieldAnswer splits the text and checks the ranges; MakeSortField then combines the
 * result with the layout entry of the field chosen. It does not look at the valid flag, so that
 * has to be tested in between.
 */
#include "sort/sort_field.h"

#include "common/database/numeric_value.h"

namespace kx {

namespace {

// The rounded number at the start of `text`, or `outside` when it cannot be
// held as an int (it is then out of every range anyway).
int RoundedNumber(std::string_view text, int outside) {
  double v = RoundHalfAway(NumericValue(text));
  // Written as a negated test so that a NaN is also refused, and checked before the cast, which is
  // undefined for values an int cannot hold.
  if (!(v > -100000.0 && v < 100000.0)) return outside;
  return static_cast<int>(v);
}

}  // namespace

SortFieldAnswer ParseSortFieldAnswer(std::string_view answer) {
  SortFieldAnswer result;
  size_t comma = answer.find(',');
  if (comma == std::string_view::npos || comma == 0) {
    result.name = std::string(answer);
    return result;
  }
  result.substring = true;
  result.name = std::string(answer.substr(0, comma));
  size_t second = answer.find(',', comma + 1);
  // The fallback gives a negative offset, which fails the range test below. For NAME,3,2 the text
  // read is "3,2", its leading number is 3 and the offset becomes 2.
  result.offset = RoundedNumber(answer.substr(comma + 1), -1000000) - 1;
  result.width = second == std::string_view::npos ? 0 : RoundedNumber(answer.substr(second + 1), 0);
  result.valid = second != std::string_view::npos && result.offset >= 0 && result.offset <= kMaxSubstringOffset &&
                 result.width >= 1 && result.width <= kMaxSubstringWidth;
  return result;
}

SortField MakeSortField(const Layout& layout, int field_index, const SortFieldAnswer& answer, bool ascending) {
  const FieldDef& field = layout.fields[static_cast<size_t>(field_index)];
  SortField f;
  f.start = layout.starts[static_cast<size_t>(field_index)] + 1 + (answer.substring ? answer.offset : 0);
  f.width = answer.substring ? answer.width : field.length;
  // The layout's name decides, not the typed one, which may be only its first characters. The
  // negative width marks a numeric part: AMOUNT#,2,3 gives -3.
  if (IsNumericField(field.name)) f.width = -f.width;
  f.ascending = ascending;
  return f;
}

}  // namespace kx
