// Import files of any content: the input file is read line by line and
// turned into data records in each of the four forms. Every record must be
// exactly L + 1 bytes, end with a carriage return, and never begin with the
// deleted or end-of-data mark; nothing may crash or run away.
//
// The first byte picks the form (low two bits) and the number of fields;
// one byte for each field gives its length and, by its high bit, makes it a
// number field; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "import/import_reader.h"
#include "import/input_text.h"

namespace {

const std::filesystem::path& InputPath() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-import-fuzz-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return std::filesystem::path(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const kx::ImportFormat format = static_cast<kx::ImportFormat>(1 + data[0] % 4);
  const int field_count = 1 + data[1] % 5;
  if (size < 2 + static_cast<size_t>(field_count)) return 0;
  std::vector<kx::FieldDef> fields;
  for (int i = 0; i < field_count; ++i) {
    // The byte's high bit makes the field a number field.
    fields.push_back({"F" + std::to_string(i) + (data[2 + i] & 0x80 ? "#" : ""), 1 + data[2 + i] % kx::kMaxFieldLength});
  }
  const kx::Layout layout = kx::MakeLayout(fields);
  const size_t head = 2 + static_cast<size_t>(field_count);

  FILE* out = std::fopen(InputPath().c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data + head, 1, size - head, out);
  std::fclose(out);

  kx::FileLineSource input(InputPath());
  kx::RecordReader reader(input, format, layout);
  std::string record;
  size_t records = 0;
  std::vector<std::string> kept;
  while (reader.Next(&record) == kx::ReadOutcome::kRecord) {
    if (record.size() != static_cast<size_t>(layout.record_size())) std::abort();
    if (record.back() != '\r') std::abort();
    if (record[0] == '/' || record[0] == '\\') std::abort();
    // No more records than lines: every record takes at least one line.
    if (++records > size) std::abort();
    kept.push_back(record);
  }
  // The numbers settled at the end keep every record whole, and its first
  // character no mark.
  reader.SettleNumbers([&](int r) { return r >= 1 && static_cast<size_t>(r) <= kept.size() ? kept[static_cast<size_t>(r - 1)].data() : nullptr; });
  for (const std::string& r : kept) {
    if (r.size() != static_cast<size_t>(layout.record_size()) || r.back() != '\r') std::abort();
    if (r[0] == '/' || r[0] == '\\') std::abort();
  }
  return 0;
}
