// Any bytes at all as an index file and as a data file: counting the
// records of the index and finding the end of the data never crash, never
// count past the system's 9,999 records, and agree with the bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/database/field_layout.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "fix/repair_scan.h"
#include "platform/files/drives.h"

namespace {

const std::filesystem::path& Root() {
  // Made once per process, so every input reuses the same two files.
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directory(std::filesystem::path(pattern) / "A");
    return std::filesystem::path(pattern);
  }();
  return root;
}

void Put(const std::filesystem::path& p, const uint8_t* data, size_t size) {
  // Without truncation a shorter input would keep the tail of the one before it.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t entry_size = 2 * (1 + data[0] % kx::kMaxFields) + 4;
  // From 2 (byte 0) to 301 (byte 109: 1199 % 300 = 299).
  const size_t record_size = 2 + (static_cast<size_t>(data[1]) * 11) % 300;
  const kx::ScrambleKey key = data[2] & 1 ? kx::DeriveKey("Zq") : kx::ScrambleKey{};
  // An input of exactly three bytes leaves both files empty.
  data += 3;
  size -= 3;
  kx::Drives drives(Root());
  Put(Root() / "A" / "F.INX", data, size);
  Put(Root() / "A" / "F.DTA", data, size);

  kx::RecordFile index;
  index.Open(drives, "A:F", ".INX", entry_size, key);
  int n = kx::CountRecords(index);
  if (n < 0 || n > kx::kMaxRecords) __builtin_trap();
  for (int p = 1; p <= n; ++p) {
    if (kx::IsIndexEnd(index.Read(p))) __builtin_trap();
  }
  // Below the limit the count must have stopped at an end entry, even if entry n + 1 lies past the
  // file; at the limit the next entry may be anything.
  if (n < kx::kMaxRecords && !kx::IsIndexEnd(index.Read(n + 1))) __builtin_trap();
  index.Close();

  kx::RecordFile records;
  records.Open(drives, "A:F", ".DTA", record_size, key);
  kx::RepairPlan plan = kx::PlanRepair(records, key);
  const int64_t whole = static_cast<int64_t>(size / record_size);
  // Rounding to nearest adds at most one: 25 bytes in records of 10 give (50 + 10) / 20 = 3 with
  // whole 2, and 24 bytes give 2.
  if (plan.physical_records < whole || plan.physical_records > whole + 1) __builtin_trap();
  int last = 0;
  for (int r : plan.repairs) {
    if (r <= last || r > plan.physical_records) __builtin_trap();
    // The scan stops at the end record before listing it or anything behind it.
    if (plan.end_record != 0 && r >= plan.end_record) __builtin_trap();
    last = r;
  }
  // PlanRepair raises records to kMaxRecords + 1 only when more records than that have bytes, so
  // physical_records is already as large.
  if (plan.end_record == 0 && plan.records > plan.physical_records) __builtin_trap();
  records.Close();
  return 0;
}
