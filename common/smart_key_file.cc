#include "common/smart_key_file.h"

#include "common/database_name.h"
#include "common/text_items.h"
#include "platform/file_error.h"

namespace kx {

void ParseSmartKeys(std::string_view bytes, SmartKeys& keys) {
  TextItemReader reader(bytes);
  std::string item;
  for (std::string& key : keys) {
    if (!reader.Next(&item)) return;
    key = item;
  }
}

void ReadSmartKeys(const Drives& drives, std::string_view db, SmartKeys& keys) {
  std::string bytes;
  try {
    bytes = drives.ReadFile(FileSpec(db, ".KEY"));
  } catch (const FileError&) {
    return;
  }
  ParseSmartKeys(bytes, keys);
}

std::string FormatSmartKeys(const SmartKeys& keys) {
  std::string out;
  for (const std::string& key : keys) {
    std::string text;
    // A quotation mark would end the quoted item early; it is never typed
    // into a key, and a stray one from elsewhere is not written.
    for (char c : key) {
      if (c != '"' && c != '\r' && c != '\n') text.push_back(c);
    }
    out += "\"" + text + "\"\r\n";
  }
  return out;
}

void WriteSmartKeys(const Drives& drives, std::string_view db, const SmartKeys& keys) {
  drives.WriteFileAtomic(FileSpec(db, ".KEY"), FormatSmartKeys(keys));
}

}  // namespace kx
