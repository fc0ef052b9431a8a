// The state of one run of the utilities program and the steps its utilities
// share: the title, the drive question with the listing of the databases on
// that drive, the access code of a protected database, the reading of a
// header, messages and progress lines.
#ifndef KX_UTIL_UTIL_SESSION_H_
#define KX_UTIL_UTIL_SESSION_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/chain_context.h"
#include "common/console_input.h"
#include "common/field_layout.h"
#include "common/scrambler.h"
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
  void TakeAccessCode(std::string_view db);
  // The fields of a database read with the current key. A header that does
  // not read back (a wrong access code, a damaged header) beeps, says
  // "Incorrect access code." and returns nothing.
  std::optional<Layout> ReadDatabaseHeader(std::string_view db);

  // Sets the batch size from the free memory while it is 1 or less.
  void SetBatchSize(size_t record_size);

 private:
  std::string typed_code_;
};

}  // namespace kx

#endif  // KX_UTIL_UTIL_SESSION_H_
