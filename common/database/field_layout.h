// The shape of a database: its fields and the sizes derived from them, and
// the records and index entries built from field values.
//
// Data record (L + 1 bytes): the field values in field order, each exactly
// its field's length (left-justified, blank-filled), then a carriage return.
//   deleted record: L slashes and a carriage return
//   end marker:     one of the forms in common/database/end_markers.h
// Index entry (E = 2N + 4 bytes): the first two characters of every field's
// value, then the data record number as four digits ("SMBO020007").
//   deleted entry: first character replaced by "/"
//   end marker:    one of the forms in common/database/end_markers.h
#ifndef KX_COMMON_DATABASE_FIELD_LAYOUT_H_
#define KX_COMMON_DATABASE_FIELD_LAYOUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/end_markers.h"

namespace kx {

inline constexpr int kMaxFields = 41;
inline constexpr int kMaxFieldLength = 65;
inline constexpr int kMaxFieldNameLength = 12;
inline constexpr int kMaxRecords = 9999;

struct FieldDef {
  std::string name;
  int length = 0;
  bool operator==(const FieldDef&) const = default;
};

// A field name as every screen shows it: its first 12 characters. A header
// written elsewhere (damaged, or by another system) may hold a longer name;
// it is kept whole, in the file and for the field lookup.
inline std::string_view ShownName(std::string_view name) { return name.substr(0, kMaxFieldNameLength); }

// A field whose name ends with "#" holds a number.
bool IsNumericField(std::string_view name);

// The index of the first field, in field order, whose name begins with
// exactly `name` (case counts), or -1. This is how the user picks a field by
// typing the beginning of its name.
int FindField(const std::vector<FieldDef>& fields, std::string_view name);

struct Layout {
  std::vector<FieldDef> fields;
  std::vector<int> starts;  // 0-based offset of each field in a record
  int record_length = 0;    // L
  int entry_size = 0;       // E

  int field_count() const { return static_cast<int>(fields.size()); }
  int record_size() const { return record_length + 1; }
};

Layout MakeLayout(std::vector<FieldDef> fields);

// A value cut or blank-filled to exactly `length` characters.
std::string FitToLength(std::string_view value, int length);

// Field values of a record (blanks kept); a short record reads as blanks.
std::vector<std::string> SplitRecord(const Layout& layout, std::string_view record);
// The L + 1 bytes of a live record; each value is fitted to its field.
std::string JoinRecord(const Layout& layout, const std::vector<std::string>& values);
std::string DeletedRecord(const Layout& layout);

std::string BuildIndexEntry(const Layout& layout, const std::vector<std::string>& values,
                            int data_record_number);
// The same entry written from a record's bytes (at least L of them) into
// `out` (E bytes), without allocating: for programs that build a whole index.
void WriteIndexEntry(const Layout& layout, const char* record, int data_record_number, char* out);
// The data record number in an entry's last four characters (0 when they
// hold no number).
int EntryRecordNumber(std::string_view entry);
// True for the entry that ends the index: it begins with "\" or its last
// character sorts below "0" (an entry read past the end of the file).
bool IsIndexEnd(std::string_view entry);
inline bool IsDeletedEntry(std::string_view entry) { return !entry.empty() && entry[0] == '/'; }

}  // namespace kx

#endif  // KX_COMMON_DATABASE_FIELD_LAYOUT_H_
