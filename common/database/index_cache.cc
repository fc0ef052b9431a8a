/*
 * Keeps entries of one fixed size in two flat blocks; Make sets the entry size and capacities by
 * which Slot turns a position, counted from 1, into an address for Get and Put.
 */
#include "common/database/index_cache.h"

#include <algorithm>
#include <cstring>

namespace kx {

void IndexCache::Make(size_t memory_budget, size_t reserve, int entry_size) {
  entry_size_ = entry_size;
  size_t left = memory_budget > reserve ? memory_budget - reserve : 0;
  size_t size1 = std::min(left, kMaxCacheBlock);
  left -= size1;
  size_t size2 = std::min(left, kMaxCacheBlock);
  // The quotient becomes an int before 2 is taken off, so a small block goes negative and is
  // raised to 0: 5 / 10 - 2 gives -2, then 0.
  auto entries = [&](size_t size) { return std::max(0, static_cast<int>(size / static_cast<size_t>(entry_size)) - 2); };
  a_ = entries(size1);
  b_ = entries(size2);
  block1_.assign(size1, ' ');
  block2_.assign(size2, ' ');
}

char* IndexCache::Slot(int position) {
  if (position <= a_) return block1_.data() + static_cast<size_t>(position - 1) * entry_size_;
  return block2_.data() + static_cast<size_t>(position - a_ - 1) * entry_size_;
}

// The position must satisfy Holds, as it is not checked here. The view points into a block and
// ends with the next Make or Drop.
std::string_view IndexCache::Get(int position) const {
  return std::string_view(const_cast<IndexCache*>(this)->Slot(position), static_cast<size_t>(entry_size_));
}

void IndexCache::Put(int position, std::string_view entry) {
  if (!Holds(position)) return;
  char* slot = Slot(position);
  // Blanks first, so a shorter entry keeps no tail of the one before it.
  std::memset(slot, ' ', static_cast<size_t>(entry_size_));
  std::memcpy(slot, entry.data(), std::min(entry.size(), static_cast<size_t>(entry_size_)));
}

}  // namespace kx
