// Where the sort keys live while they are sorted: slots 0, 1, 2, ... of L
// bytes each, as many as fit in two memory buffers, the rest in the work file
// SORTWORK.$$$. With A = size0 div L and B = size1 div L:
//
//   buffer 0 (size0 bytes):  slots 0 .. A-1,      slot s at byte s * L
//   buffer 1 (size1 bytes):  slots A .. A+B-2,    slot s at byte (s - A + 1) * L
//                            (its first L bytes are never used)
//   work file:               slots A+B-1 on,      slot s as record s - C
//
// C = A + B - 2 keys are held in memory. Both buffers start as blanks, and
// slot 0 as the empty key of L blanks, which belongs to no record. Every
// slot beyond C is one record read or written in the work file, which is
// mapped so that a visit costs no system call.
//
// The keys of a protected database are held in the work file masked: each
// record XORed with a stream drawn from a random number of the run that is
// never written anywhere, so the file shows nothing of the keys, even when a
// killed run leaves it behind.
#ifndef KX_SORT_KEY_STORE_H_
#define KX_SORT_KEY_STORE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/mapped_file.h"

namespace kx {

// Free memory kept back when each buffer is sized, and a buffer's largest size.
inline constexpr int kMemoryReserve = 3500;
inline constexpr int kMaxBufferBytes = 32760;
// The highest slot a run can use: 9,998 records and the one slot past them.
inline constexpr int kMaxSlot = 9999;

struct StorePlan {
  int key_length = 0;
  int size0 = 1, size1 = 1;
  int a = 0, b = 0;
  int capacity() const { return a + b - 2; }  // C
};

// Sizes the buffers from the free memory: buffer 0 takes what is free less
// the reserve, buffer 1 what is free after buffer 0 less the reserve, each
// kept between 1 and 32,760 bytes.
StorePlan PlanKeyStore(size_t free_memory, int key_length);

class KeyStore {
 public:
  // `work` is open with records of the key length; the store reserves room in
  // it as slots beyond C are stored.
  KeyStore(const StorePlan& plan, MappedFile& work, bool mask_work_file = false);

  int key_length() const { return plan_.key_length; }
  int capacity() const { return plan_.capacity(); }

  void Fetch(int slot, char* out) const;
  void Store(int slot, const char* key);

 private:
  // XORs a work file record with its mask (no change when not masking).
  void Mask(int64_t record, char* key) const;

  StorePlan plan_;
  std::vector<char> buffer0_, buffer1_;
  MappedFile& work_;
  bool mask_ = false;
  uint64_t mask_seed_ = 0;
  std::vector<char> masked_;
};

}  // namespace kx

#endif  // KX_SORT_KEY_STORE_H_
