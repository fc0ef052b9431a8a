#include "sort/key_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace kx {

namespace {

int BufferBytes(int64_t free_memory) {
  return static_cast<int>(std::clamp<int64_t>(free_memory - kMemoryReserve, 1, kMaxBufferBytes));
}

}  // namespace

StorePlan PlanKeyStore(size_t free_memory, int key_length) {
  StorePlan plan;
  plan.key_length = key_length;
  int64_t free_bytes = static_cast<int64_t>(std::min<size_t>(free_memory, INT64_MAX / 2));
  plan.size0 = BufferBytes(free_bytes);
  plan.a = plan.size0 / key_length;
  // Measured again once buffer 0 is taken.
  plan.size1 = BufferBytes(free_bytes - plan.size0);
  plan.b = plan.size1 / key_length;
  return plan;
}

KeyStore::KeyStore(const StorePlan& plan, MappedFile& work)
    : plan_(plan),
      buffer0_(static_cast<size_t>(plan.size0), ' '),
      buffer1_(static_cast<size_t>(plan.size1), ' '),
      work_(work) {
  // Slot 0 starts as the empty key wherever it lives; the work file is not
  // emptied when it is opened and may hold keys of an earlier run.
  if (capacity() < 0) Store(0, std::string(static_cast<size_t>(plan.key_length), ' ').data());
}

void KeyStore::Fetch(int slot, char* out) const {
  const size_t l = static_cast<size_t>(plan_.key_length);
  if (slot <= plan_.a - 1) {
    std::memcpy(out, buffer0_.data() + static_cast<size_t>(slot) * l, l);
  } else if (slot <= capacity()) {
    std::memcpy(out, buffer1_.data() + static_cast<size_t>(slot - plan_.a + 1) * l, l);
  } else {
    work_.Read(slot - capacity(), out);
  }
}

void KeyStore::Store(int slot, const char* key) {
  const size_t l = static_cast<size_t>(plan_.key_length);
  if (slot <= plan_.a - 1) {
    std::memcpy(buffer0_.data() + static_cast<size_t>(slot) * l, key, l);
  } else if (slot <= capacity()) {
    std::memcpy(buffer1_.data() + static_cast<size_t>(slot - plan_.a + 1) * l, key, l);
  } else {
    const int64_t record = slot - capacity();
    if (record > work_.mapped_records()) {
      // Grow in steps, so the file is extended a few times per run rather
      // than once per key.
      const int64_t most = std::max<int64_t>(record, kMaxSlot - capacity());
      work_.Reserve(std::min(most, std::max({record, 2 * work_.mapped_records(), int64_t{256}})));
    }
    work_.Write(record, key);
  }
}

}  // namespace kx
