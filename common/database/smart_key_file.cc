/*
 * Converts the ten key texts to and from quoted lines and moves those lines to and from the file
 * beside a database. Reading takes items from a TextItemReader and overwrites the keys in turn.
 * Writing filters each text through StorableInSmartKey, so that no character of a text can break
 * the quoting. A FileError while reading is swallowed, but one from writing reaches the caller.
 */
#include "common/database/smart_key_file.h"

#include "common/database/database_name.h"
#include "common/database/text_items.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

bool StorableInSmartKey(unsigned char c) {
  return c != '"' && c != '\r' && c != '\n' && c != 0 && c != 26;
}

void ParseSmartKeys(std::string_view bytes, SmartKeys& keys) {
  TextItemReader reader(bytes);
  std::string item;
  for (std::string& key : keys) {
    // An empty quoted item still counts as an item and clears its key.
    if (!reader.Next(&item)) return;
    if (item.size() > kMaxSmartKeyLength) item.resize(kMaxSmartKeyLength);
    key = item;
  }
}

void ReadSmartKeys(const Drives& drives, std::string_view db, SmartKeys& keys) {
  std::string bytes;
  try {
    bytes = drives.ReadFile(FileSpec(db, kKeyExt), kMaxSmartKeyFileBytes);
  } catch (const FileError&) {
    return;
  }
  ParseSmartKeys(bytes, keys);
}

std::string FormatSmartKeys(const SmartKeys& keys) {
  std::string out;
  for (const std::string& key : keys) {
    out.push_back('"');
    for (char c : key) {
      if (StorableInSmartKey(static_cast<unsigned char>(c))) out.push_back(c);
    }
    out += "\"\r\n";
  }
  return out;
}

void WriteSmartKeys(const Drives& drives, std::string_view db, const SmartKeys& keys) {
  // A database's own file is never more open than its records.
  drives.WriteFileAtomic(FileSpec(db, kKeyExt), FormatSmartKeys(keys),
                         NewFileOptions{.most_open = drives.FileMode(FileSpec(db, kDataExt))});
}

}  // namespace kx
