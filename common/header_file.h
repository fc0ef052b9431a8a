// NAME.HDR: the field definitions of a database, as text lines ending with
// carriage return and line feed, two per field and nothing else:
//   the field name exactly as stored
//   the field length with a leading blank (" 20")
// In a protected database the text of every line (not its line end) is
// scrambled with the one fixed header position.
#ifndef KX_COMMON_HEADER_FILE_H_
#define KX_COMMON_HEADER_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "platform/drives.h"

namespace kx {

enum class HeaderStatus {
  kOk,
  kMissing,      // the file cannot be opened
  kBadLength,    // a length outside 1 to 65 (also what a wrong access code gives)
  kNoFields,     // an empty file
  kTooManyFields,
};

struct HeaderReadResult {
  HeaderStatus status = HeaderStatus::kMissing;
  std::vector<FieldDef> fields;
};

// Parses header bytes (already read from the file).
HeaderReadResult ParseHeader(std::string_view bytes, const ScrambleKey& key);
HeaderReadResult ReadHeader(const Drives& drives, std::string_view db, const ScrambleKey& key);

std::string FormatHeader(const std::vector<FieldDef>& fields, const ScrambleKey& key);
// Replaces the header file whole (a crash leaves the old one or the new one).
void WriteHeader(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                 const ScrambleKey& key);

// Whether a key reads the header of a database back as a header: the check of
// a typed access code.
bool AccessCodeFits(const Drives& drives, std::string_view db, const ScrambleKey& key);

}  // namespace kx

#endif  // KX_COMMON_HEADER_FILE_H_
