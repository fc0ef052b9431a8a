// The state of one run of the report program, shared by its steps: the open
// database as the chain context describes it (fields, files, index cache,
// scrambling key), the printer settings and the console input.
#ifndef KX_PRINT_PRINT_SESSION_H_
#define KX_PRINT_PRINT_SESSION_H_

#include <cstdio>
#include <string>
#include <vector>

#include "common/shell/chain_context.h"
#include "common/shell/console_input.h"
#include "common/database/field_layout.h"
#include "common/database/index_cache.h"
#include "common/database/printer_control.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "platform/platform.h"

namespace kx {

struct PrintSession {
  PrintSession(Platform& platform, ChainContext& context);

  Platform& platform;
  Console& console;
  ChainContext& ctx;
  ConsoleInput input;

  PrinterControl printer;  // PRT.CTL: printer codes, lines per page, page length
  Layout layout;           // the fields as the context gives them
  ScrambleKey key;         // protected databases only
  int record_count = 0;    // n, as received
  IndexCache cache;
  int cached_entries = 0;  // entries 1 to this many are in the cache
  RecordFile index_file;
  RecordFile data_file;
  int line_counter = 1;
  // Escape hands back to the main program until the first question of the
  // run is answered; from then on it leads to the closing menu.
  bool first_question_answered = false;
  // A job from the command line: nobody at the console, so a device that
  // is not ready fails the run instead of asking, and the pause at every
  // new page is not made.
  bool unattended = false;
  // Where a job's output "-" goes.
  std::FILE* standard_output = stdout;

  int width() const { return console.width(); }
  const std::vector<FieldDef>& fields() const { return layout.fields; }

  // Shows "Loading A:X index...", fills the index cache from the index
  // file and opens the index and data files for reading. With
  // `count_records`, record_count becomes the number of entries before the
  // index's end (at most 9,999), as the main program counts them; else it
  // stays as the chain context gave it.
  void LoadIndex(bool count_records = false);

  // Index entry p (1-based), from the cache when it holds p, else from the
  // index file; unscrambled.
  std::string IndexEntry(int position) const;
  // The field values of data record r, unscrambled.
  std::vector<std::string> RecordValues(int record) const;
};

}  // namespace kx

#endif  // KX_PRINT_PRINT_SESSION_H_
