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

int CopyRecordFile(const Drives& drives, std::string_view source, std::string_view target,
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
  const int records = static_cast<int>(reader.next_record() - 1 - (reader.found_end_marker() ? 1 : 0));
  reader.Close();
  out.Commit();
  return records;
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

int WriteDatabaseCopy(const Drives& drives, std::string_view source, std::string_view target,
                      const Layout& layout, const ScrambleKey& key, const CopyFileSteps& steps, CopyPosition& at) {
  auto before = [&](std::string_view extension) {
    if (steps.before_file) steps.before_file(extension);
  };
  auto per_batch = [&](size_t record_size) {
    return steps.records_per_batch ? steps.records_per_batch(record_size) : 1;
  };
  try {
    before(kHeaderExt);
    CopyHeaderFile(drives, source, target, at);
    const size_t entry_size = static_cast<size_t>(layout.entry_size);
    const size_t record_size = static_cast<size_t>(layout.record_size());
    int per = per_batch(entry_size);
    before(kIndexExt);
    CopyRecordFile(drives, source, target, kIndexExt, entry_size, key, per, at);
    per = per_batch(record_size);
    before(kDataExt);
    const int records = CopyRecordFile(drives, source, target, kDataExt, record_size, key, per, at);
    CopyKeyFile(drives, source, target);
    return records;
  } catch (const FileError&) {
    RemoveDatabaseFiles(drives, target);
    throw;
  }
}

DeletedFiles DeleteDatabaseFiles(const Drives& drives, std::string_view db) {
  DeletedFiles deleted;
  try {
    drives.Remove(FileSpec(db, kHeaderExt));
    deleted.header_removed = true;
  } catch (const FileError& e) {
    deleted.header_error = e.what();
    return deleted;
  }
  auto remove = [&](std::string_view ext, std::string* error) {
    const std::string file = FileSpec(db, ext);
    if (!FileExists(drives, file)) return FileRemoval::kMissing;
    try {
      drives.Remove(file);
      return FileRemoval::kRemoved;
    } catch (const FileError& e) {
      *error = e.what();
      return FileRemoval::kFailed;
    }
  };
  deleted.index = remove(kIndexExt, &deleted.index_error);
  deleted.data = remove(kDataExt, &deleted.data_error);
  try {
    drives.Remove(FileSpec(db, kKeyExt));
  } catch (const FileError& e) {
    deleted.key_error = e.what();
  }
  return deleted;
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
