/*
 * Derives a layout from field definitions and uses it to turn values into records and index
 * entries and back. MakeLayout comes first: the other functions trust its starts and sizes without
 * checking them. Values pass through FitToLength both when joined and when split, which keeps each
 * field at its fixed offset. The two ways to build an entry share WriteIndexEntry, so their bytes
 * agree.
 */
#include "common/database/field_layout.h"

#include <algorithm>

namespace kx {

bool IsNumericField(std::string_view name) { return !name.empty() && name.back() == '#'; }

int FindField(const std::vector<FieldDef>& fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    // An empty `name` matches the first field. A `name` longer than the field's cannot match,
    // since substr stops at the field name's end.
    if (std::string_view(fields[i].name).substr(0, name.size()) == name && name.size() <= fields[i].name.size()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

Layout MakeLayout(std::vector<FieldDef> fields) {
  Layout layout;
  layout.fields = std::move(fields);
  int pos = 0;
  for (const FieldDef& f : layout.fields) {
    // The offset is stored before the length is added: lengths 15, 10 and 5 give starts 0, 15 and
    // 25.
    layout.starts.push_back(pos);
    pos += f.length;
  }
  layout.record_length = pos;
  layout.entry_size = 2 * layout.field_count() + 4;
  return layout;
}

std::string FitToLength(std::string_view value, int length) {
  std::string s(value.substr(0, static_cast<size_t>(length)));
  s.resize(static_cast<size_t>(length), ' ');
  return s;
}

std::vector<std::string> SplitRecord(const Layout& layout, std::string_view record) {
  std::vector<std::string> values;
  values.reserve(layout.fields.size());
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    size_t start = static_cast<size_t>(layout.starts[i]);
    // substr throws when its start lies past the end, so a field beyond a short record is taken as
    // empty and then blank-filled.
    std::string_view part = start < record.size() ? record.substr(start, layout.fields[i].length) : "";
    values.push_back(FitToLength(part, layout.fields[i].length));
  }
  return values;
}

std::string JoinRecord(const Layout& layout, const std::vector<std::string>& values) {
  std::string record;
  record.reserve(static_cast<size_t>(layout.record_size()));
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    record += FitToLength(i < values.size() ? std::string_view(values[i]) : "", layout.fields[i].length);
  }
  record.push_back('\r');
  return record;
}

std::string DeletedRecord(const Layout& layout) {
  return std::string(static_cast<size_t>(layout.record_length), '/') + "\r";
}

std::string BuildIndexEntry(const Layout& layout, const std::vector<std::string>& values,
                            int data_record_number) {
  std::string entry(static_cast<size_t>(layout.entry_size), ' ');
  // The joined record is a temporary that lives until the call returns, long enough for its bytes
  // to be read.
  WriteIndexEntry(layout, JoinRecord(layout, values).data(), data_record_number, entry.data());
  return entry;
}

void WriteIndexEntry(const Layout& layout, const char* record, int data_record_number, char* out) {
  char* p = out;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const char* field = record + layout.starts[i];
    *p++ = field[0];
    *p++ = layout.fields[i].length >= 2 ? field[1] : ' ';
  }
  // Four digits are all the entry has room for: 7 is written as 0007, and 12345 would be written
  // as 2345.
  const int number = data_record_number % 10000;
  for (int div = 1000; div >= 1; div /= 10) *p++ = static_cast<char>('0' + (number / div) % 10);
}

int EntryRecordNumber(std::string_view entry) {
  if (entry.size() < 4) return 0;
  int n = 0;
  for (char c : entry.substr(entry.size() - 4)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool IsIndexEnd(std::string_view entry) {
  // The cast keeps bytes above 127 from comparing as negative, and so below "0", where char is
  // signed.
  return entry.empty() || BeginsEndMarker(entry) || static_cast<unsigned char>(entry.back()) < '0';
}

}  // namespace kx
