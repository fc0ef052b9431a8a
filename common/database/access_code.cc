#include "common/database/access_code.h"

#include <algorithm>

#include "common/shell/chain_context.h"
#include "common/shell/screen.h"

namespace kx {

namespace {

// Wipes a half-typed code when the entry is left by an exception.
class WipeOnUnwind {
 public:
  explicit WipeOnUnwind(std::string& secret) : secret_(secret) {}
  ~WipeOnUnwind() {
    if (armed_) WipeString(secret_);
  }
  void Release() { armed_ = false; }

 private:
  std::string& secret_;
  bool armed_ = true;
};

}  // namespace

std::string EnterAccessCode(Console& console, std::string_view prompt, int dots) {
  const int width = console.width();
  WriteAt(console, kScreenRows, 1, std::string(static_cast<size_t>(std::clamp(dots, 0, width)), '.'));
  WriteAt(console, kScreenRows, 1, prompt);

  std::string code;
  code.reserve(kMaxAccessCodeLength + 1);
  WipeOnUnwind guard(code);
  for (;;) {
    int key = console.ReadKey();
    if (key == kKeyEnter) {
      if (!code.empty()) break;
      console.Beep();
      continue;
    }
    // An extended key is two codes; both belong to the code or neither.
    int scan = -1;
    if (key == 0) scan = console.ReadKey();
    size_t adding = scan < 0 ? 1 : 2;
    if (code.size() + adding > kMaxAccessCodeLength) {
      console.Beep();
      continue;
    }
    code.push_back(static_cast<char>(key));
    if (scan >= 0) code.push_back(static_cast<char>(scan));
    if (console.cursor_row() == kScreenRows && console.cursor_col() <= width) console.Write(".");
  }
  guard.Release();
  return code;
}

std::string EnterAccessCode(LineConsole& console, std::string_view prompt, int dots) {
  console.Write(std::string(static_cast<size_t>(std::clamp(dots, 0, 79)), '.'));
  console.Write("\r");
  console.Write(prompt);
  // The dots end where the row of dots ended, as on the screen.
  int column = static_cast<int>(prompt.size());
  const int last_column = std::max(std::clamp(dots, 0, 79), column);

  std::string code;
  code.reserve(kMaxAccessCodeLength + 1);
  WipeOnUnwind guard(code);
  // No echo for the whole entry, not key by key: a key typed between two
  // reads, or after a stop and continue, is never shown.
  struct SecretEntry {
    explicit SecretEntry(LineConsole& c) : console(c) { console.SetSecretEntry(true); }
    ~SecretEntry() { console.SetSecretEntry(false); }
    LineConsole& console;
  } secret(console);
  for (;;) {
    int key = console.ReadKeyNoEcho();
    if (key < 0) break;
    if (key == kKeyEnter) {
      if (!code.empty()) break;
      console.Beep();
      continue;
    }
    if (code.size() + 1 > kMaxAccessCodeLength) {
      console.Beep();
      continue;
    }
    code.push_back(static_cast<char>(key));
    if (column < last_column) {
      console.Write(".");
      ++column;
    }
  }
  console.Write("\n");
  guard.Release();
  return code;
}

}  // namespace kx
