#include "util/database_files.h"

#include <vector>

#include "common/database_name.h"
#include "common/field_layout.h"
#include "common/header_file.h"
#include "common/smart_key_file.h"
#include "platform/file_error.h"
#include "platform/new_file.h"
#include "util/record_batch.h"

namespace kx {

bool FileExists(const Drives& drives, std::string_view file) {
  try {
    return drives.Exists(file);
  } catch (const FileError&) {
    return false;
  }
}

bool DatabaseExists(const Drives& drives, std::string_view db) {
  return FileExists(drives, FileSpec(db, kHeaderExt));
}

void CopyHeaderFile(const Drives& drives, std::string_view source, std::string_view target, CopyPosition& at) {
  at.line = 1;
  const std::string bytes = drives.ReadFile(FileSpec(source, kHeaderExt), kMaxHeaderBytes);
  NewFile out;
  out.Create(drives.Resolve(FileSpec(target, kHeaderExt)));
  out.Append(bytes);
  // Past the last line: the file is complete and is being put in place.
  for (char c : bytes) at.line += c == '\n';
  out.Commit();
}

void CopyRecordFile(const Drives& drives, std::string_view source, std::string_view target,
                    std::string_view extension, size_t record_size, const ScrambleKey& key, int per_batch,
                    CopyPosition& at) {
  at.line = 1;
  RecordBatchReader reader;
  reader.Open(drives.Resolve(FileSpec(source, extension)), record_size, key, kMaxRecords + 1);
  NewFile out;
  out.Create(drives.Resolve(FileSpec(target, extension)));
  std::string batch;
  for (;;) {
    at.line = static_cast<int>(reader.next_record());
    if (reader.ReadBatch(per_batch, batch) == 0) break;
    out.Append(batch);
  }
  reader.Close();
  out.Commit();
}

void CopyKeyFile(const Drives& drives, std::string_view source, std::string_view target) {
  const std::string source_keys = FileSpec(source, kKeyExt);
  const std::string target_keys = FileSpec(target, kKeyExt);
  if (FileExists(drives, source_keys)) {
    drives.WriteFileAtomic(target_keys, drives.ReadFile(source_keys, kMaxSmartKeyFileBytes));
  } else {
    drives.Remove(target_keys);
  }
}

bool RemoveDatabaseFiles(const Drives& drives, std::string_view db) {
  for (std::string_view ext : {kHeaderExt, kIndexExt, kDataExt, kKeyExt}) {
    try {
      drives.Remove(FileSpec(db, ext));
    } catch (const FileError&) {
      return false;
    }
  }
  return true;
}

void RenameDatabase(const Drives& drives, std::string_view from, std::string_view to) {
  std::vector<std::string_view> renamed;
  try {
    for (std::string_view ext : {kHeaderExt, kIndexExt, kDataExt, kKeyExt}) {
      const std::string old_file = FileSpec(from, ext);
      const std::string new_file = FileSpec(to, ext);
      if (ext != kHeaderExt && !FileExists(drives, old_file)) {
        drives.Remove(new_file);
        continue;
      }
      drives.Rename(old_file, new_file);
      renamed.push_back(ext);
    }
  } catch (const FileError&) {
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
      try {
        drives.Rename(FileSpec(to, *it), FileSpec(from, *it));
      } catch (const FileError&) {
        // Nothing more can be done for this file; the others still go back.
      }
    }
    throw;
  }
}

}  // namespace kx
