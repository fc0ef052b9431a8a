// Any bytes at all read as a smart-key file: never a crash, never more than
// 255 characters in a key, and keys written back read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/database/smart_key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kx::SmartKeys keys;
  kx::ParseSmartKeys(bytes, keys);
  for (const std::string& k : keys) {
    if (k.size() > kx::kMaxSmartKeyLength) __builtin_trap();
  }
  kx::SmartKeys written;
  for (size_t i = 0; i < keys.size(); ++i) {
    for (char c : keys[i]) {
      if (kx::StorableInSmartKey(static_cast<unsigned char>(c))) written[i].push_back(c);
    }
  }
  kx::SmartKeys again;
  kx::ParseSmartKeys(kx::FormatSmartKeys(written), again);
  if (again != written) __builtin_trap();
  return 0;
}
