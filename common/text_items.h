// Reading a text file item by item: items are separated by commas or line
// ends, blanks before an item are skipped, and an item in double quotation
// marks may hold commas. Trailing blanks of an unquoted item are dropped.
#ifndef KX_COMMON_TEXT_ITEMS_H_
#define KX_COMMON_TEXT_ITEMS_H_

#include <string>
#include <string_view>

namespace kx {

class TextItemReader {
 public:
  explicit TextItemReader(std::string_view text) : text_(text) {}
  // The next item; false at the end of the text.
  bool Next(std::string* item);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace kx

#endif  // KX_COMMON_TEXT_ITEMS_H_
