// Every form of the mark that ends the records of a data file or the entries
// of an index, with its bytes and who writes it. Readers need only the first
// byte: a record or an entry that begins with "\" ends what is before it
// (the main program, the sort, the merge, the export and the repair all read
// so). The writers keep the forms below byte for byte, since databases
// written by each are in users' hands and every form reads back the same.
// In the table, L is the record length, R = L + 1 the record size, E = 2N + 4
// the index entry size (common/database/field_layout.h); all are scrambled with the
// database's code like the records they follow.
//
//   form                 bytes                               written by
//   data end             "\" and L blanks (R bytes, no CR)   main program, import
//   index end            E backslashes                       main program
//   new index            255 backslashes                     new database
//   clone end line       255 backslashes and CR LF           clone (data and index)
//   merge end            "\^" and blanks to R                merge (utilities)
//   repair end           "\\^" and blanks to R (cut to R)    repair
//   sort index end       "\\\" and blanks to E (cut to E)    sort's index writer
//   import index end     "\" and E - 1 blanks                import
//
// The merge's and the repair's forms tell afterwards which program ended the
// data; the repair's is the one it recognises as its own ("proper") and
// stops at. A new index and a clone's lines are longer than any entry, so
// they end the index whatever its entry size.
#ifndef KX_COMMON_DATABASE_END_MARKERS_H_
#define KX_COMMON_DATABASE_END_MARKERS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

struct Layout;

// The byte every end marker begins with.
inline constexpr char kEndMark = '\\';

// True for a record or an index entry that ends the data or the index.
inline bool BeginsEndMarker(std::string_view record) { return !record.empty() && record[0] == kEndMark; }

// The backslashes of a new database's index, and of each of a clone's end
// lines (each followed there by CR LF).
inline constexpr int kNewIndexBackslashes = 255;
inline constexpr int kCloneEndBackslashes = 255;
// A clone's end line as it stands in the file: the backslashes and CR LF.
inline constexpr size_t kCloneEndLineBytes = kCloneEndBackslashes + 2;

// The repair's marker begins so.
inline constexpr std::string_view kRepairEndPrefix = "\\\\^";

std::string DataEndMarker(const Layout& layout);
std::string IndexEndMarker(const Layout& layout);
std::string NewIndex();
std::string MergeEndMarker(size_t record_size);
std::string RepairEndMarker(size_t record_size);
std::string SortIndexEndMarker(size_t entry_size);
std::string ImportIndexEndMarker(size_t entry_size);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_END_MARKERS_H_
