// The state of one run of the main program, shared by its commands: the open
// database (files, layout, index cache, record count), the record buffer and
// the position last located, and the console input with the program's hooks.
#ifndef KX_BASE_BASE_SESSION_H_
#define KX_BASE_BASE_SESSION_H_

#include <optional>
#include <string>
#include <vector>

#include "common/shell/chain_context.h"
#include "common/shell/console_input.h"
#include "common/database/field_layout.h"
#include "common/database/index_cache.h"
#include "common/shell/program.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "platform/platform.h"

namespace kx {

inline constexpr std::string_view kFunctionKeyWords = "ADDMODDELDISFINLISSOREXPNAMEND";

struct BaseSession {
  BaseSession(Platform& platform, ChainContext& context);

  Platform& platform;
  Console& console;
  ChainContext& ctx;  // database string, sizes, colours, smart keys, pending keys, access code
  ConsoleInput input;

  Layout layout;  // the fields of the loaded database
  ScrambleKey key;
  RecordFile index_file;
  RecordFile data_file;
  IndexCache cache;

  int record_count = 0;      // n
  int first_free_hint = 0;   // a position at or after which the first deleted entry lies
  int current_position = 0;  // the record last located, 0 at first
  int selection_state = 0;   // 0 no name yet, 1 choosing or defining, 2 loaded
  // The loaded database can only be read (a read-only disk or folder, or
  // files the user may not write): the commands that change it refuse.
  bool read_only = false;
  std::string command_word;  // shown at row 1, column W - 4 by every question

  // The values of the record being entered, modified or shown.
  std::vector<std::string> record_buffer;
  bool stop_asking = false;        // "X" at the confirmation of ADD
  bool smart_keys_changed = false;

  // Set by a command that leaves the program: a hand-over or the end.
  std::optional<ProgramExit> exit;
  // Set by "Change file": start over as from the operating system.
  bool restart = false;

  int width() const { return console.width(); }
  int field_count() const { return layout.field_count(); }

  // Index entry p, from the cache when it holds p, else from the file.
  std::string ReadEntry(int position);
  // Writes entry p to the file and, when it holds p, to the cache.
  void WriteEntry(int position, const std::string& entry);
  // Data record r; a number outside 1 to 9999, or a record past the end of
  // the file, reads as blanks, so a damaged index shows an empty record.
  std::string ReadRecord(int record_number);
  void WriteRecord(int record_number, const std::string& record);
  // Closes and opens the data and index files, putting every write on the disk.
  void ReopenFiles();
  void CloseFiles();

  // Copies the loaded database's shape and state into the chain context.
  void SyncContext();
};

}  // namespace kx

#endif  // KX_BASE_BASE_SESSION_H_
