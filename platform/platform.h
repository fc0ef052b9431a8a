// Everything a program reaches outside itself, in one place: the console,
// the drives, the printer, the clock, the memory budget and the
// character set of the text files written for people. A real
// run fills it with the terminal and the system; a test with the headless
// console, a temporary data root, a capturing printer and a fixed clock.
#ifndef KX_PLATFORM_PLATFORM_H_
#define KX_PLATFORM_PLATFORM_H_

#include <cstddef>

#include "platform/clock.h"
#include "platform/terminal/console.h"
#include "platform/files/database_lock.h"
#include "platform/files/drives.h"
#include "platform/printing/printer.h"
#include "platform/text/text_charset.h"

namespace kx {

// The memory the programs size their buffers by, a fixed budget whatever
// the machine has: enough for the two 32,760-byte cache blocks of the index
// cache and the sort's key buffers, plus their reserves. The buffers, and so
// the files a run writes (the sort's work file), are the same on every
// machine.
constexpr size_t kMemoryBudget = 100000;

struct Platform {
  Console& console;
  Drives& drives;
  Printer& printer;
  Clock& clock;
  size_t memory_budget = kMemoryBudget;
  // The database locks of the run (see database_lock.h).
  DatabaseLocks& locks = ProcessDatabaseLocks();
  // The character set of the exports and list files (code page 437 unless
  // the real main finds a UTF-8 locale or setting).
  TextCharset text_charset = TextCharset::kCp437;
};

}  // namespace kx

#endif  // KX_PLATFORM_PLATFORM_H_
