/*
 * Holds fixed-length sort keys by slot number, in memory first and then in a work file. The plan
 * turns free memory into buffer sizes and slot counts, and Store and Fetch both find a slot's
 * place from those counts, so their arithmetic must stay the same. Keys bound for the file can be
 * masked on the way out and are unmasked on the way back.
 */
#include "sort/key_store.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

namespace kx {

namespace {

// At least 1 even when the reserve takes everything: 3600 free gives 100, 3500 gives 1.
int BufferBytes(int64_t free_memory) {
  return static_cast<int>(std::clamp<int64_t>(free_memory - kMemoryReserve, 1, kMaxBufferBytes));
}

uint64_t MixBits(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// If the system gives no full seed, the clock and the process number are mixed instead.
uint64_t RandomSeed() {
  uint64_t seed = 0;
  if (::getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) {
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(::getpid()) << 32);
  }
  return seed;
}

}  // namespace

// `key_length` must not be 0; SortDatabase returns before planning when there are no keys. With
// 40000 free and length 28, size0 is 32760 and a 1170; the 7240 left give size1 3740 and b 133, so
// the capacity is 1301.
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

KeyStore::KeyStore(const StorePlan& plan, MappedFile& work, bool mask_work_file)
    : plan_(plan),
      buffer0_(static_cast<size_t>(plan.size0), ' '),
      buffer1_(static_cast<size_t>(plan.size1), ' '),
      work_(work),
      mask_(mask_work_file),
      mask_seed_(mask_work_file ? RandomSeed() : 0),
      masked_(static_cast<size_t>(plan.key_length)) {
  // Slot 0 starts as the empty key wherever it lives; the work file is not
  // emptied when it is opened and may hold keys of an earlier run.
  if (capacity() < 0) Store(0, std::string(static_cast<size_t>(plan.key_length), ' ').data());
}

void KeyStore::Fetch(int slot, char* out) const {
  const size_t l = static_cast<size_t>(plan_.key_length);
  // This test has to come first: with a = 10 and b = 0 the capacity is 8, yet slot 9 lies in
  // buffer 0.
  if (slot <= plan_.a - 1) {
    std::memcpy(out, buffer0_.data() + static_cast<size_t>(slot) * l, l);
  } else if (slot <= capacity()) {
    std::memcpy(out, buffer1_.data() + static_cast<size_t>(slot - plan_.a + 1) * l, l);
  } else {
    work_.Read(slot - capacity(), out);
    Mask(slot - capacity(), out);
  }
}

// XOR undoes itself, so one routine masks and unmasks, given the same record number. Each stream
// value covers eight bytes, low byte first; a 10-byte key takes two bytes from the second.
void KeyStore::Mask(int64_t record, char* key) const {
  if (!mask_) return;
  const size_t l = static_cast<size_t>(plan_.key_length);
  const uint64_t base = MixBits(mask_seed_ ^ static_cast<uint64_t>(record) * 0xD1B54A32D192ED03ull);
  for (size_t i = 0; i < l; i += 8) {
    uint64_t stream = MixBits(base + i);
    for (size_t j = i; j < l && j < i + 8; ++j, stream >>= 8) key[j] = static_cast<char>(key[j] ^ static_cast<char>(stream));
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
      // Asks for 256 records at first, then doubles, up to what the highest slot needs.
      work_.Reserve(std::min(most, std::max({record, 2 * work_.mapped_records(), int64_t{256}})));
    }
    if (mask_) {
      // Masked in a copy, as the caller's key must stay plain.
      std::memcpy(masked_.data(), key, l);
      Mask(record, masked_.data());
      key = masked_.data();
    }
    work_.Write(record, key);
  }
}

}  // namespace kx
