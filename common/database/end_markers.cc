/*
 * Builds the bytes of the end markers. Forms that are a prefix and blanks share one helper; the
 * two made wholly of backslashes are filled directly.
 */
#include "common/database/end_markers.h"

#include <algorithm>

#include "common/database/field_layout.h"

namespace kx {

namespace {

// `prefix`, then blanks to `size` bytes; a size shorter than the prefix cuts it.
std::string PrefixAndBlanks(std::string_view prefix, size_t size) {
  // For "\^", size 7 gives the prefix and five blanks, and size 1 leaves only the backslash.
  std::string marker(prefix);
  marker.resize(std::max(size, prefix.size()), ' ');
  marker.resize(size);
  return marker;
}

}  // namespace

std::string DataEndMarker(const Layout& layout) {
  // The length plus one is the record size, so a blank stands where a record has its carriage
  // return.
  return PrefixAndBlanks("\\", static_cast<size_t>(layout.record_length) + 1);
}

std::string IndexEndMarker(const Layout& layout) {
  return std::string(static_cast<size_t>(layout.entry_size), kEndMark);
}

std::string NewIndex() { return std::string(kNewIndexBackslashes, kEndMark); }

std::string MergeEndMarker(size_t record_size) { return PrefixAndBlanks("\\^", record_size); }

std::string RepairEndMarker(size_t record_size) { return PrefixAndBlanks(kRepairEndPrefix, record_size); }

std::string SortIndexEndMarker(size_t entry_size) { return PrefixAndBlanks("\\\\\\", entry_size); }

std::string ImportIndexEndMarker(size_t entry_size) { return PrefixAndBlanks("\\", entry_size); }

}  // namespace kx
