// Any bytes at all typed at the terminal: the decoder never crashes, gives
// only key codes the programs know (a code page 437 code, 0 and a scan code,
// or the beep), and holds no sequence after a flush.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

void Check(const std::vector<int>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c != kx::kKeyBeep && (c < 0 || c > 255)) __builtin_trap();
    if (c == 0 && (i + 1 >= codes.size() || codes[i + 1] < 1 || codes[i + 1] > 255)) __builtin_trap();
    if (c == 0) ++i;  // the scan code
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::KeyDecoder decoder;
  std::vector<int> codes;
  for (size_t i = 0; i < size; ++i) {
    std::vector<int> out = decoder.Feed(data[i]);
    codes.insert(codes.end(), out.begin(), out.end());
  }
  std::vector<int> rest = decoder.Flush();
  codes.insert(codes.end(), rest.begin(), rest.end());
  if (decoder.pending()) __builtin_trap();
  Check(codes);
  return 0;
}
