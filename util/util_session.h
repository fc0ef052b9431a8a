// The state of one run of the utilities program and the steps its utilities
// share: the title, the drive question with the listing of the databases on
// that drive, the access code of a protected database, opening a database
// and claiming a name (with their locks), messages and progress lines. A
// job from the command line runs the utilities on a session too, on
// consoles that nobody sees.
#ifndef KX_UTIL_UTIL_SESSION_H_
#define KX_UTIL_UTIL_SESSION_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/shell/chain_context.h"
#include "common/shell/console_input.h"
#include "common/database/field_layout.h"
#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "platform/files/database_lock.h"
#include "platform/platform.h"

namespace kx {

class UtilSession {
 public:
  UtilSession(Platform& platform, ChainContext& context);
  ~UtilSession();
  UtilSession(const UtilSession&) = delete;
  UtilSession& operator=(const UtilSession&) = delete;

  Platform& platform;
  Console& console;
  Drives& drives;
  ChainContext& ctx;
  ConsoleInput input;
  int width = 80;
  int centre = 40;
  // The batch size B; 0 until the first copy of the run sets it.
  int batch_size = 0;
  // The key of the access code typed for the databases being worked on. The
  // context keeps the code it was handed: it belongs to the database the
  // main program has open, which it loads again when handed back.
  ScrambleKey key;

  // Clears the screen and centres the title on row 2, two empty lines below.
  void Title(std::string_view title);
  // Asks the drive question and lists the databases on that drive. When it
  // holds none (or cannot be read), beeps, says so and returns nothing.
  std::optional<char> AskDriveWithListing(std::string_view prompt);
  // A database name question: up to 8 characters, possibly none.
  std::string AskName(std::string_view prompt);
  // Beeps and shows a message; the caller then returns to the menu.
  void Fail(std::string_view message);
  void Message(std::string_view message) { input.Message(message); }
  // A line written at the cursor over what the row held, the cursor moving
  // to the next line.
  void WriteLine(std::string_view text);

  // No key, or, for a protected database, the key of a code typed now.
  void AskAccessCode(std::string_view db);
  // Opens a database for a utility (open_database.h), its lock held in
  // `locks` until the utility ends. Once the lock is held the access code
  // of a protected database is typed when `ask_code` (AskAccessCode), else
  // the session's key is used.
  OpenedDatabase Open(LockScope& locks, std::string_view db, LockMode mode, bool ask_code);
  // Tells a refusal of Open: beeps and says why ("Incorrect access code."
  // for a header that does not read back: a wrong code or a damaged
  // header). False when there is none.
  bool Refused(const OpenedDatabase& opened);
  // Takes the writer's lock of a name about to be made, replaced or removed,
  // held in `locks` until the utility ends; when another program has it,
  // says so and returns false.
  bool Claim(LockScope& locks, std::string_view db);

  // Sets the batch size from the free memory while it is 1 or less.
  void SetBatchSize(size_t record_size);

 private:
  std::string typed_code_;
};

}  // namespace kx

#endif  // KX_UTIL_UTIL_SESSION_H_
