/*
 * Reads a code key by key on one screen row, echoing a dot for each key taken, until Enter ends a
 * non-empty code.
 */
#include "common/access_code.h"

#include "common/screen.h"

namespace kx {

std::string EnterAccessCode(Console& console, std::string_view prompt, int dots) {
  WriteAt(console, kScreenRows, 1, std::string(static_cast<size_t>(dots), '.'));
  // Written second, so the prompt covers the left end of the dots.
  WriteAt(console, kScreenRows, 1, prompt);
  std::string code;
  for (;;) {
    int key = console.ReadKey();
    if (key == kKeyEnter) {
      if (!code.empty()) return code;
      console.Beep();
      continue;
    }
    // An extended key is two codes; both belong to the code or neither.
    int scan = -1;
    if (key == 0) scan = console.ReadKey();
    size_t adding = scan < 0 ? 1 : 2;
    // One short of the limit, a plain key still fits, but an extended key is refused whole, its
    // scan code already consumed.
    if (code.size() + adding > kMaxAccessCodeLength) {
      console.Beep();
      continue;
    }
    code.push_back(static_cast<char>(key));
    if (scan >= 0) code.push_back(static_cast<char>(scan));
    console.Write(".");
  }
}

}  // namespace kx
