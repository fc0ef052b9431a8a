// The index cache of the main and report programs: up to two memory blocks
// holding copies of the first index entries, so that searches and reports
// read entries from memory. Block 1 holds positions 1 to A, block 2
// positions A + 1 to A + B. Each block is as large as the free memory allows
// after a reserve for the program's other working data, at most 32,760
// bytes; a block of S bytes holds S div E - 2 entries. Entries beyond A + B
// are read from the index file.
#ifndef KX_COMMON_DATABASE_INDEX_CACHE_H_
#define KX_COMMON_DATABASE_INDEX_CACHE_H_

#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr size_t kMaxCacheBlock = 32760;

class IndexCache {
 public:
  // Sizes the blocks for entries of `entry_size` bytes out of what is left
  // of `memory_budget` once `reserve` bytes are held back, and fills them with
  // blanks.
  void Make(size_t memory_budget, size_t reserve, int entry_size);
  bool made() const { return entry_size_ > 0; }
  void Drop() { *this = IndexCache(); }

  int block1_entries() const { return a_; }
  int block2_entries() const { return b_; }
  int capacity() const { return a_ + b_; }
  bool Holds(int position) const { return position >= 1 && position <= a_ + b_; }

  std::string_view Get(int position) const;
  void Put(int position, std::string_view entry);

 private:
  char* Slot(int position);
  int entry_size_ = 0;
  int a_ = 0, b_ = 0;
  std::vector<char> block1_, block2_;
};

}  // namespace kx

#endif  // KX_COMMON_DATABASE_INDEX_CACHE_H_
