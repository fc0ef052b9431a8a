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

}  // namespace kx
