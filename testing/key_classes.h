// Access codes picked by key class, for tests of the code check. The
// scrambler sees a code only through (first + last character code) mod 128,
// its key class: every code of one class opens the same databases.
#ifndef KX_TESTING_KEY_CLASSES_H_
#define KX_TESTING_KEY_CLASSES_H_

#include <string>
#include <string_view>

namespace kx {

inline constexpr int kKeyClasses = 128;

int KeyClass(std::string_view access_code);

// A code of two characters of the given class, typeable as a code: never
// NUL (the first half of an extended key) nor carriage return (Enter).
std::string CodeOfClass(int key_class);

// The keys that type `code` in the headless console's script notation,
// every character by its number, so that no character reads as a key name.
std::string TypedCode(std::string_view code);

}  // namespace kx

#endif  // KX_TESTING_KEY_CLASSES_H_
