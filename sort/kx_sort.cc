#include "sort/kx_sort.h"

namespace kx {

// Sorting is not built yet: hand straight back to the main program, which
// reloads the database as it stands.
ProgramExit RunKxSort(Platform&, ChainContext& context) {
  if (context.record_length > 0) context.record_length = static_cast<int16_t>(-context.record_length);
  return ProgramExit{.target = "KX-BASE"};
}

}  // namespace kx
