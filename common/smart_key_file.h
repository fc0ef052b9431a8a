// NAME.KEY: the ten smart-key texts of a database, keys 0 to 9 in order, one
// line each, the text in double quotation marks:
//   "text"<CR><LF>
// Read item by item: a quoted item may hold commas, an unquoted one ends at a
// comma or the line end. A text holding a quotation mark cannot be written in
// this form, so the KEY command does not take that character.
#ifndef KX_COMMON_SMART_KEY_FILE_H_
#define KX_COMMON_SMART_KEY_FILE_H_

#include <array>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace kx {

using SmartKeys = std::array<std::string, 10>;

// Reads the items of the file into keys 0..9 in order; keys past the last
// complete item keep their texts. A missing or unreadable file changes
// nothing.
void ReadSmartKeys(const Drives& drives, std::string_view db, SmartKeys& keys);
void ParseSmartKeys(std::string_view bytes, SmartKeys& keys);

std::string FormatSmartKeys(const SmartKeys& keys);
void WriteSmartKeys(const Drives& drives, std::string_view db, const SmartKeys& keys);

}  // namespace kx

#endif  // KX_COMMON_SMART_KEY_FILE_H_
