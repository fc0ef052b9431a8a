#include "base/commands.h"

namespace kx {

// The quick label; until built, the key does nothing.
void PrintQuickLabel(BaseSession&) {}

}  // namespace kx
