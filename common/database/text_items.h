// Reading a text file item by item: items are separated by commas or line
// ends, blanks before an item are skipped, and an item in double quotation
// marks may hold commas. Trailing blanks of an unquoted item are dropped.
// Beside it, the small text helpers every program shares: blanks cut from
// an answer or a value, and the upper case of names and answers.
#ifndef KX_COMMON_DATABASE_TEXT_ITEMS_H_
#define KX_COMMON_DATABASE_TEXT_ITEMS_H_

#include <string>
#include <string_view>

namespace kx {

// `text` without the blanks (" ", nothing else) at its end; a value of a
// field is blank-filled to its length, and those blanks are no part of it.
std::string_view TrimTrailingBlanks(std::string_view text);
// `text` without the blanks at both ends.
std::string_view TrimBlanks(std::string_view text);
// `text` with a to z in upper case and every other byte as it is: names,
// answers and words of the command line are compared so. (The code page's
// own letters keep their case, whatever the locale.)
std::string UpperCase(std::string_view text);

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

#endif  // KX_COMMON_DATABASE_TEXT_ITEMS_H_
