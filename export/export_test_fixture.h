// Test fixture for the export program: the sample clients written straight
// to their files, and the context the main program hands over with.
#ifndef KX_EXPORT_EXPORT_TEST_FIXTURE_H_
#define KX_EXPORT_EXPORT_TEST_FIXTURE_H_

#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {

using Values = std::vector<std::string>;

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

inline const std::vector<FieldDef> kClientFields = {{"NAME", 6}, {"AMT#", 5}};

// Four records, the second deleted; the index holds them sorted by name.
inline void WriteClients(const HeadlessMachine& m, const std::string& db = "A:CLIENTS", const std::string& code = "") {
  WriteSampleDatabase(m, db, kClientFields, {{"SMITH", "12.50"}, {}, {"ADAMS", "0.25"}, {"BAKER", ""}}, code,
                      {3, 2, 4, 1});
}

// The context the main program hands over with, its database loaded.
inline void HandedFromBase(HeadlessMachine& m, const std::string& db = "A:CLIENTS", const std::string& code = "") {
  m.context = HandedContext(db, kClientFields, 4, code, HandOverMark::kPlain);
}

}  // namespace kx

#endif  // KX_EXPORT_EXPORT_TEST_FIXTURE_H_
