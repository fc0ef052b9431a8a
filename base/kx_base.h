// The main program: chooses or defines a database, loads it and runs the
// command menu; the hub every other program hands back to.
#ifndef KX_BASE_KX_BASE_H_
#define KX_BASE_KX_BASE_H_

#include "common/shell/program.h"

namespace kx {

ProgramExit RunKxBase(Platform& platform, ChainContext& context);

// The lines of the start-up notice.
extern const char* const kStartupNotice[];

}  // namespace kx

#endif  // KX_BASE_KX_BASE_H_
