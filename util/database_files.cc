#include "util/database_files.h"

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/smart_key_file.h"
#include "platform/files/file_error.h"
#include "platform/files/new_file.h"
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

void CopyHeaderFile(const Drives& drives, std::string_view source, NewFile& out, CopyPosition& at) {
  at.line = 1;
  const std::string bytes = drives.ReadFile(FileSpec(source, kHeaderExt), kMaxHeaderBytes);
  out.Append(bytes);
  // Past the last line: the file is complete and waits for its commit.
  for (char c : bytes) at.line += c == '\n';
}

int CopyRecordFile(const Drives& drives, std::string_view source, std::string_view extension, size_t record_size,
                   const ScrambleKey& key, int per_batch, NewFile& out, CopyPosition& at) {
  at.line = 1;
  RecordBatchReader reader;
  reader.Open(drives.Resolve(FileSpec(source, extension)), record_size, key, kMaxRecords + 1);
  std::string batch;
  for (;;) {
    at.line = static_cast<int>(reader.next_record());
    if (reader.ReadBatch(per_batch, batch) == 0) break;
    out.Append(batch);
  }
  const int records = static_cast<int>(reader.next_record() - 1 - (reader.found_end_marker() ? 1 : 0));
  reader.Close();
  return records;
}

int WriteDatabaseCopy(const Drives& drives, std::string_view source, std::string_view target,
                      const Layout& layout, const ScrambleKey& key, const CopyFileSteps& steps, CopyPosition& at) {
  auto before = [&](std::string_view extension) {
    if (steps.before_file) steps.before_file(extension);
  };
  auto per_batch = [&](size_t record_size) {
    return steps.records_per_batch ? steps.records_per_batch(record_size) : 1;
  };
  before(kHeaderExt);
  at.line = 1;
  // The commit's order: R T.DTA, R T.INX, R T.KEY (D T.KEY when the source
  // has none), R T.HDR last, so that a listing shows the target only once
  // it is whole. The files are written in the order the user is told.
  const NewFileOptions made_from{.most_open = drives.FileMode(FileSpec(source, kDataExt))};
  DatabaseCommit commit(drives, std::string(target));
  NewFile& data = commit.Replace(FileSpec(target, kDataExt), made_from);
  NewFile& index = commit.Replace(FileSpec(target, kIndexExt), made_from);
  const std::string source_keys = FileSpec(source, kKeyExt);
  NewFile* keys = nullptr;
  if (FileExists(drives, source_keys)) {
    keys = &commit.Replace(FileSpec(target, kKeyExt), made_from);
  } else {
    commit.Remove(FileSpec(target, kKeyExt));
  }
  NewFile& header = commit.Replace(FileSpec(target, kHeaderExt), made_from);

  CopyHeaderFile(drives, source, header, at);
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  const size_t record_size = static_cast<size_t>(layout.record_size());
  int per = per_batch(entry_size);
  before(kIndexExt);
  CopyRecordFile(drives, source, kIndexExt, entry_size, key, per, index, at);
  per = per_batch(record_size);
  before(kDataExt);
  const int records = CopyRecordFile(drives, source, kDataExt, record_size, key, per, data, at);
  if (keys != nullptr) keys->Append(drives.ReadFile(source_keys, kMaxSmartKeyFileBytes));
  commit.Commit();
  return records;
}

DeletedFiles DeleteDatabaseFiles(const Drives& drives, std::string_view db) {
  DeletedFiles deleted;
  const std::string index = FileSpec(db, kIndexExt);
  const std::string data = FileSpec(db, kDataExt);
  deleted.index = FileExists(drives, index) ? FileRemoval::kRemoved : FileRemoval::kMissing;
  deleted.data = FileExists(drives, data) ? FileRemoval::kRemoved : FileRemoval::kMissing;
  try {
    // The commit's order: D D.HDR first (the database is no longer seen),
    // D D.INX, D D.DTA, D D.KEY.
    DatabaseCommit commit(drives, std::string(db));
    commit.Remove(FileSpec(db, kHeaderExt));
    commit.Remove(index);
    commit.Remove(data);
    commit.Remove(FileSpec(db, kKeyExt));
    commit.Commit();
  } catch (const FileError& e) {
    if (FileExists(drives, FileSpec(db, kHeaderExt))) {
      deleted.header_error = e.what();
      return deleted;
    }
    // Stopped half way: the next open of the database finishes it.
    if (deleted.index == FileRemoval::kRemoved && FileExists(drives, index)) {
      deleted.index = FileRemoval::kFailed;
      deleted.index_error = e.what();
    }
    if (deleted.data == FileRemoval::kRemoved && FileExists(drives, data)) {
      deleted.data = FileRemoval::kFailed;
      deleted.data_error = e.what();
    }
    if (FileExists(drives, FileSpec(db, kKeyExt))) deleted.key_error = e.what();
  }
  deleted.header_removed = true;
  return deleted;
}

void RenameDatabase(const Drives& drives, std::string_view from, std::string_view to) {
  // The commit's order, recorded beside `from`: M A.DTA B.DTA, M A.INX
  // B.INX, M A.KEY B.KEY (each D B.ext when A lacks that file), M A.HDR
  // B.HDR last, so that B is seen only once it is whole.
  DatabaseCommit commit(drives, std::string(from));
  for (std::string_view ext : {kDataExt, kIndexExt, kKeyExt, kHeaderExt}) {
    const std::string old_file = FileSpec(from, ext);
    const std::string new_file = FileSpec(to, ext);
    if (ext != kHeaderExt && !FileExists(drives, old_file)) {
      commit.Remove(new_file);
    } else {
      commit.Move(old_file, new_file);
    }
  }
  commit.Commit();
}

}  // namespace kx
