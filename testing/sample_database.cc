#include "testing/sample_database.h"

#include "common/header_file.h"
#include "common/scrambler.h"

namespace kx {

void WriteSampleDatabase(const HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                         const std::vector<std::vector<std::string>>& records) {
  const Layout layout = MakeLayout(fields);
  std::string data, index;
  for (size_t i = 0; i < records.size(); ++i) {
    data += JoinRecord(layout, records[i]);
    index += BuildIndexEntry(layout, records[i], static_cast<int>(i + 1));
  }
  data += DataEndMarker(layout);
  index += IndexEndMarker(layout);
  const std::string base(db);
  m.WriteFile(base + ".HDR", FormatHeader(fields, ScrambleKey{}));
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

}  // namespace kx
