// Opening a database: the one way every program, every dialogue and every
// job from the command line comes to a database's layout and key, so that
// none can forget its lock. In this order:
//   0. a change of the database that a kill or a power cut left unfinished
//      is finished (see database_commit.h), under the writer's lock of every
//      database it involves, before anything else;
//   1. the name must lead to a header (a bad name, a drive not ready or no
//      header there: missing);
//   2. the database's lock is taken at the strength the work needs;
//   3. the access code of a protected database comes from a step the caller
//      supplies, run once the lock is held (a dialogue asks it at its own
//      moment, or has asked it already; the command line reads it from a
//      file);
//   4. the header is read with that key and the layout made from it.
// A database whose folder or files cannot be written (a read-only mount, a
// folder the user may not write) opens for reading even when a writer's lock
// was asked for: `read_only` is set and a reader's lock is taken where its
// lock file exists (none where none can be made). A program that must
// change it refuses it with ReadOnlyMessage.
// Each refusal leaves nothing held that was not held before; the caller
// turns it into its own message (the dialogues keep the texts they have
// always shown), or takes the common wording of RefusalMessage.
#ifndef KX_COMMON_DATABASE_OPEN_DATABASE_H_
#define KX_COMMON_DATABASE_OPEN_DATABASE_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/shell/chain_context.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/scrambler.h"
#include "platform/files/database_lock.h"
#include "platform/files/drives.h"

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
  kUnfinishedChange,  // a change cut short cannot be finished, or its record
                      // is damaged or planted; `problem` says which and why
  kReadOnly,      // ClaimDatabase: the folder cannot be written
};

struct OpenedDatabase {
  std::string db;  // "A:CLIENTS"
  OpenRefusal refusal = OpenRefusal::kNone;
  Layout layout;
  ScrambleKey key;
  std::string problem;  // kDamaged, kUnreadable, kLockUnusable: the file and what is wrong
  // How the header read, for a dialogue whose texts tell more causes apart.
  HeaderStatus header = HeaderStatus::kMissing;
  // Opened for reading only: its folder or files cannot be written.
  bool read_only = false;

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
// or not, after finishing a change of it cut short. Only kNone, kInUse,
// kLockUnusable, kUnfinishedChange and kReadOnly (its folder cannot be
// written); nothing of the database is read.
OpenedDatabase ClaimDatabase(const Drives& drives, DatabaseLocks& locks, std::string_view db);

// The system's common wording of a refusal: "There is no database A:X
// (A:X.HDR was not found).", "A:X is in use by another program", "The access
// code does not open A:X.", "A:X.HDR is damaged: it defines no field.", or
// the problem as found.
std::string RefusalMessage(const OpenedDatabase& opened);

// "A:CL is read-only": a change asked of a database opened for reading only.
std::string ReadOnlyMessage(std::string_view db);

// True when the folder of `db` and those of its files that exist can be
// written by this process.
bool DatabaseWritable(const Drives& drives, std::string_view db);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_OPEN_DATABASE_H_
