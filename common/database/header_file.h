// NAME.HDR: the field definitions of a database, as text lines ending with
// carriage return and line feed, two per field and nothing else:
//   the field name exactly as stored
//   the field length with a leading blank (" 20")
// In a protected database the text of every line (not its line end) is
// scrambled with the one fixed header position.
#ifndef KX_COMMON_DATABASE_HEADER_FILE_H_
#define KX_COMMON_DATABASE_HEADER_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"

namespace kx {

enum class HeaderStatus {
  kOk,
  kMissing,      // the file cannot be opened
  kBadLength,    // a length outside 1 to 65 (unprotected database)
  kNoFields,     // an empty file
  kTooManyFields,
  kWrongCode,    // protected: a length line that the key does not read back as
                 // a length (a wrong access code, or a header scrambled otherwise)
  kUnreadable,   // there, but no header can be read from it: a link, a FIFO, a
                 // device or a folder, or a file larger than any header;
                 // `problem` says which
};

// The largest header: 41 fields, each a name of up to 12 characters and a
// length of up to two digits after its blank, every line with its CR LF
// (779 bytes), in whole blocks of 128 (a file may end with NUL padding).
inline constexpr size_t kMaxHeaderBytes = (kMaxFields * (kMaxFieldNameLength + 2 + 3 + 2) + 127) / 128 * 128;

struct HeaderReadResult {
  HeaderStatus status = HeaderStatus::kMissing;
  std::vector<FieldDef> fields;
  // kUnreadable: a line for the user that names the file and says why.
  std::string problem;
};

// Parses header bytes (already read from the file). Every length line must
// read 1 to 65. Under an active key it must moreover be exactly what the
// system writes, a blank and one or two digits: each line is unscrambled
// afresh from the header position, so under any key of another class than
// the right one the leading blank never comes back as a blank, and a wrong
// code is refused even where its digits happen to read as a length.
HeaderReadResult ParseHeader(std::string_view bytes, const ScrambleKey& key);
// A protected database (name ending with "!") read without an active key
// gives kWrongCode.
HeaderReadResult ReadHeader(const Drives& drives, std::string_view db, const ScrambleKey& key);

std::string FormatHeader(const std::vector<FieldDef>& fields, const ScrambleKey& key);
// Replaces the header file whole (a crash leaves the old one or the new one).
void WriteHeader(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                 const ScrambleKey& key);

// Whether a key reads the header of a database back as a header: the check of
// an access code, made before anything of the database is written. Every
// program that opens a protected database calls it (or ReadHeader).
bool AccessCodeFits(const Drives& drives, std::string_view db, const ScrambleKey& key);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_HEADER_FILE_H_
