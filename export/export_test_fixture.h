// Test fixture for the export program: databases written straight to their
// files (deleted records, any index order, scrambled with a code), and the
// context the main program hands over with.
#ifndef KX_EXPORT_EXPORT_TEST_FIXTURE_H_
#define KX_EXPORT_EXPORT_TEST_FIXTURE_H_

#include <string>
#include <vector>

#include "common/field_layout.h"
#include "common/header_file.h"
#include "common/scrambler.h"
#include "testing/headless_machine.h"

namespace kx {

using Values = std::vector<std::string>;

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A database written straight to its files: `records` in data record order
// (an empty one is deleted), the index listing them in `order`, everything
// scrambled with `access_code` when it is given.
inline void WriteDatabase(const HeadlessMachine& m, const std::string& db, const std::vector<FieldDef>& fields,
                   const std::vector<Values>& records, const std::vector<int>& order,
                   const std::string& access_code = "") {
  const Layout layout = MakeLayout(fields);
  const ScrambleKey key = DeriveKey(access_code);
  std::string data;
  std::vector<std::string> entries(records.size() + 1);
  for (size_t i = 0; i < records.size(); ++i) {
    const int r = static_cast<int>(i + 1);
    std::string record = records[i].empty() ? DeletedRecord(layout) : JoinRecord(layout, records[i]);
    // A deleted record's entry begins with "/" like the record itself.
    entries[i + 1] = BuildIndexEntry(layout, SplitRecord(layout, record), r);
    Scramble(record, static_cast<uint16_t>(r), key);
    data += record;
  }
  std::string end = DataEndMarker(layout);
  Scramble(end, static_cast<uint16_t>(records.size() + 1), key);
  data += end;
  std::string index;
  for (size_t p = 1; p <= order.size(); ++p) {
    std::string entry = entries[static_cast<size_t>(order[p - 1])];
    Scramble(entry, static_cast<uint16_t>(p), key);
    index += entry;
  }
  std::string index_end = IndexEndMarker(layout);
  Scramble(index_end, static_cast<uint16_t>(order.size() + 1), key);
  index += index_end;
  m.WriteFile(db + ".HDR", FormatHeader(fields, key));
  m.WriteFile(db + ".DTA", data);
  m.WriteFile(db + ".INX", index);
}

inline const std::vector<FieldDef> kClientFields = {{"NAME", 6}, {"AMT#", 5}};

// Four records, the second deleted; the index holds them sorted by name.
inline void WriteClients(const HeadlessMachine& m, const std::string& db = "A:CLIENTS", const std::string& code = "") {
  WriteDatabase(m, db, kClientFields, {{"SMITH", "12.50"}, {}, {"ADAMS", "0.25"}, {"BAKER", ""}}, {3, 2, 4, 1}, code);
}

// The context the main program hands over with, its database loaded.
inline void HandedFromBase(HeadlessMachine& m, const std::string& db = "A:CLIENTS", const std::string& code = "") {
  m.context.database = db;
  m.context.record_length = 11;
  m.context.entry_size = 8;
  m.context.screen_width = 80;
  m.context.record_count = 4;
  m.context.field_count = 2;
  m.context.foreground = 7;
  m.context.background = 0;
  m.context.access_code = code;
  m.context.field_names[1] = "NAME";
  m.context.field_names[2] = "AMT#";
  m.context.field_lengths[1] = 6;
  m.context.field_lengths[2] = 5;
}

}  // namespace kx

#endif  // KX_EXPORT_EXPORT_TEST_FIXTURE_H_
