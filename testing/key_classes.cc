#include "testing/key_classes.h"

namespace kx {

int KeyClass(std::string_view code) {
  if (code.empty()) return -1;
  return (static_cast<unsigned char>(code.front()) + static_cast<unsigned char>(code.back())) % kKeyClasses;
}

std::string CodeOfClass(int key_class) {
  const int first = 'A';
  int last = ((key_class - first) % kKeyClasses + kKeyClasses) % kKeyClasses;
  // The same class a turn further on, where the character cannot be typed.
  if (last == 0 || last == '\r') last += kKeyClasses;
  return std::string{static_cast<char>(first), static_cast<char>(last)};
}

std::string TypedCode(std::string_view code) {
  std::string keys;
  for (unsigned char c : code) keys += "{#" + std::to_string(c) + "}";
  return keys;
}

}  // namespace kx
