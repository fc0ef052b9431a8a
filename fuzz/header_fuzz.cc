// Any bytes at all read as a database header, plain and under a key: the
// reader never crashes, and a header it accepts keeps the system's limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/database/header_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* code : {"", "KX", "Zq7xWv3Kp"}) {
    kx::HeaderReadResult r = kx::ParseHeader(bytes, kx::DeriveKey(code));
    if (r.status != kx::HeaderStatus::kOk) {
      if (!r.fields.empty()) __builtin_trap();
      continue;
    }
    if (r.fields.empty() || r.fields.size() > static_cast<size_t>(kx::kMaxFields)) __builtin_trap();
    for (const kx::FieldDef& f : r.fields) {
      if (f.length < 1 || f.length > kx::kMaxFieldLength) __builtin_trap();
    }
    // What was read writes back to a header that reads the same.
    kx::HeaderReadResult again = kx::ParseHeader(kx::FormatHeader(r.fields, kx::DeriveKey(code)), kx::DeriveKey(code));
    if (again.status != kx::HeaderStatus::kOk || again.fields.size() != r.fields.size()) __builtin_trap();
    for (size_t i = 0; i < r.fields.size(); ++i) {
      if (again.fields[i].length != r.fields[i].length) __builtin_trap();
    }
  }
  return 0;
}
