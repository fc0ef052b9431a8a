// Opening a database: the one way every program, every dialogue and every
// job from the command line comes to a database's layout and key, so that
// none can forget its lock. In this order:
//   1. the name must lead to a header (a bad name, a drive not ready or no
//      header there: missing);
//   2. the database's lock is taken at the strength the work needs;
//   3. the access code of a protected database comes from a step the caller
//      supplies, run once the lock is held (a dialogue asks it at its own
//      moment, or has asked it already; the command line reads it from a
//      file);
//   4. the header is read with that key and the layout made from it.
// Each refusal leaves nothing held that was not held before; the caller
// turns it into its own message (the dialogues keep the texts they have
// always shown), or takes the common wording of RefusalMessage.
#ifndef KX_COMMON_OPEN_DATABASE_H_
#define KX_COMMON_OPEN_DATABASE_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/chain_context.h"
#include "common/field_layout.h"
#include "common/header_file.h"
#include "common/scrambler.h"
#include "platform/database_lock.h"
#include "platform/drives.h"

namespace kx {

enum class OpenRefusal {
  kNone,
  kMissing,     // no header under that name (or a bad name, a drive not ready)
  kInUse,       // another program holds the lock in a way that conflicts
  kWrongCode,   // the key does not read the header back
  kDamaged,     // a header that reads, but defines no database
  kUnreadable,  // the header is a link, a special file or too large, or
                // cannot be read; `problem` names it and says why
  kLockUnusable,  // the lock file is a link or a special file, or cannot be
                  // opened; `problem` names it and says why
};

struct OpenedDatabase {
  std::string db;  // "A:CLIENTS"
  OpenRefusal refusal = OpenRefusal::kNone;
  Layout layout;
  ScrambleKey key;
  std::string problem;  // kDamaged, kUnreadable, kLockUnusable: the file and what is wrong
  // How the header read, for a dialogue whose texts tell more causes apart.
  HeaderStatus header = HeaderStatus::kMissing;

  bool ok() const { return refusal == OpenRefusal::kNone; }
};

// The key of a protected database's access code, called once the lock is
// held and before the header is read (also for a database that is not
// protected, whose key is then not used: a dialogue may show its next line
// there). The code itself stays the caller's to wipe.
using AccessKeyStep = std::function<ScrambleKey()>;

// Opens `db` ("A:CLIENTS") as above, with the lock at `mode`. The lock
// stays held after a success (in `locks`, until the caller lets it go).
OpenedDatabase OpenDatabase(const Drives& drives, DatabaseLocks& locks, std::string_view db, LockMode mode,
                            const AccessKeyStep& access_key);

// Opens the database a hand-over names: its layout is the one the context
// carries (the handing program read the header), checked against the
// system's limits; the key is the context's access code, checked against the
// header. kMissing when the context names no usable database.
OpenedDatabase OpenHandedDatabase(const Drives& drives, DatabaseLocks& locks, const ChainContext& context,
                                  LockMode mode);

// Takes the writer's lock of a database that is about to be made or
// replaced (the target of a copy, a clone or a rename), whether it exists
// or not. Only kNone, kInUse and kLockUnusable; nothing of the database is
// read.
OpenedDatabase ClaimDatabase(const Drives& drives, DatabaseLocks& locks, std::string_view db);

// The system's common wording of a refusal: "There is no database A:X
// (A:X.HDR was not found).", "A:X is in use by another program", "The access
// code does not open A:X.", "A:X.HDR is damaged: it defines no field.", or
// the problem as found.
std::string RefusalMessage(const OpenedDatabase& opened);

}  // namespace kx

#endif  // KX_COMMON_OPEN_DATABASE_H_
