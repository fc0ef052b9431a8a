#include "testing/sample_database.h"

#include <fstream>

#include "common/header_file.h"
#include "common/scrambler.h"

namespace kx {

void WriteSampleDatabase(const HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                         const std::vector<std::vector<std::string>>& records, std::string_view code) {
  const Layout layout = MakeLayout(fields);
  const ScrambleKey key = code.empty() ? ScrambleKey{} : DeriveKey(code);
  std::string data, index;
  uint16_t r = 1;
  for (; r <= records.size(); ++r) {
    std::string record = JoinRecord(layout, records[r - 1u]);
    std::string entry = BuildIndexEntry(layout, records[r - 1u], r);
    Scramble(record, r, key);
    Scramble(entry, r, key);
    data += record;
    index += entry;
  }
  std::string data_end = DataEndMarker(layout);
  std::string index_end = IndexEndMarker(layout);
  Scramble(data_end, r, key);
  Scramble(index_end, r, key);
  data += data_end;
  index += index_end;
  const std::string base(db);
  m.WriteFile(base + ".HDR", FormatHeader(fields, key));
  m.WriteFile(base + ".DTA", data);
  m.WriteFile(base + ".INX", index);
}

void OpenSampleDatabase(HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                        const std::vector<std::vector<std::string>>& records) {
  WriteSampleDatabase(m, db, fields, records);
  const Layout layout = MakeLayout(fields);
  ChainContext& c = m.context;
  c.database = std::string(db);
  c.record_length = static_cast<int16_t>(-layout.record_length);
  c.entry_size = static_cast<int16_t>(layout.entry_size);
  c.screen_width = 80;
  c.record_count = static_cast<int16_t>(records.size());
  c.field_count = static_cast<int16_t>(fields.size());
  c.foreground = 7;
  for (size_t i = 0; i < fields.size(); ++i) {
    c.field_names[i + 1] = fields[i].name;
    c.field_lengths[i + 1] = static_cast<int16_t>(fields[i].length);
  }
}

std::filesystem::path WriteCodeFile(const HeadlessMachine& m, std::string_view code) {
  const std::filesystem::path path = m.root() / "code";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << code << "\n";
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return path;
}

}  // namespace kx
