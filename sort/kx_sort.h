// The sort program: orders the records of the open database on up to ten
// fields and rewrites its index in that order.
#ifndef KX_SORT_KX_SORT_H_
#define KX_SORT_KX_SORT_H_

#include "common/program.h"

namespace kx {

ProgramExit RunKxSort(Platform& platform, ChainContext& context);

}  // namespace kx

#endif  // KX_SORT_KX_SORT_H_
