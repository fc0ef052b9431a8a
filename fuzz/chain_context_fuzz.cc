// Any bytes at all handed over as a chain context: the decoder never
// crashes, and a context it accepts keeps the limits every receiver indexes
// its tables by, and travels on unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/shell/chain_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<kx::ChainContext> context = kx::DecodeContext(bytes);
  if (!context) return 0;
  if (!kx::ContextWithinLimits(*context)) __builtin_trap();
  std::optional<kx::ChainContext> again = kx::DecodeContext(kx::EncodeContext(*context));
  if (!again || !(*again == *context)) __builtin_trap();
  return 0;
}
