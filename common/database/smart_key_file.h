// NAME.KEY: the ten smart-key texts of a database, keys 0 to 9 in order, one
// line each, the text in double quotation marks:
//   "text"<CR><LF>
// Read item by item: a quoted item may hold commas, an unquoted one ends at a
// comma or the line end. The file is never scrambled.
//
// A quotation mark inside a text would end its item early and shift every
// key after it, so the KEY command does not take that character, and a text
// that holds one anyway (from a hand-made file) is written without it. Line
// ends, NUL and Ctrl-Z (which end a text file) are dropped the same way, so a
// written file always reads back as exactly ten keys.
#ifndef KX_COMMON_DATABASE_SMART_KEY_FILE_H_
#define KX_COMMON_DATABASE_SMART_KEY_FILE_H_

#include <array>
#include <string>
#include <string_view>

#include "platform/files/drives.h"

namespace kx {

using SmartKeys = std::array<std::string, 10>;

// The longest text a key takes from a file; the rest of a longer item is
// dropped, so a damaged file cannot swell the keys that travel with the
// chain context.
inline constexpr size_t kMaxSmartKeyLength = 255;
// The largest file: ten keys of that length, each in its quotation marks and
// with its CR LF, in whole blocks of 128. A larger file is damaged and is
// not read.
inline constexpr size_t kMaxSmartKeyFileBytes = (10 * (kMaxSmartKeyLength + 4) + 127) / 128 * 128;

// The characters a key can hold and still be written and read back unchanged.
bool StorableInSmartKey(unsigned char c);

// Reads the items of the file into keys 0..9 in order; keys past the last
// item keep their texts. A missing or unreadable file changes nothing.
void ReadSmartKeys(const Drives& drives, std::string_view db, SmartKeys& keys);
void ParseSmartKeys(std::string_view bytes, SmartKeys& keys);

std::string FormatSmartKeys(const SmartKeys& keys);
// Replaces the file whole (a crash leaves the old one or the new one).
void WriteSmartKeys(const Drives& drives, std::string_view db, const SmartKeys& keys);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_SMART_KEY_FILE_H_
