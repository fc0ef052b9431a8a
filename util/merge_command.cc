// Merging a second database into a first one.
#include "common/database_name.h"
#include "common/numeric_value.h"
#include "platform/database_lock.h"
#include "platform/file_error.h"
#include "util/commands.h"
#include "util/database_files.h"
#include "util/database_merge.h"
#include "util/record_batch.h"

namespace kx {

void MergeCommand(UtilSession& s) {
  s.Title("DATABASE MERGE");
  const std::optional<char> drive = s.AskDriveWithListing("What drive has database to merge into:");
  if (!drive) return;
  const std::string name = s.AskName("What is the database name:");
  if (name.empty()) return;
  const std::string first = std::string(1, *drive) + ":" + name;
  if (!DatabaseExists(s.drives, first)) {
    s.Fail(std::string("Database not on drive ") + *drive);
    return;
  }
  s.TakeAccessCode(first);
  const std::optional<Layout> layout = s.ReadDatabaseHeader(first);
  if (!layout) return;

  const std::optional<char> second_drive = s.AskDriveWithListing("Which drive has second database:");
  if (!second_drive) return;
  const std::string second = std::string(1, *second_drive) + ":" + s.AskName("What is name of second database:");
  if (!DatabaseExists(s.drives, second)) {
    s.Fail(std::string("Database not on drive ") + *second_drive);
    return;
  }
  // Appending would read the records it is writing.
  if (second == first) {
    s.Fail("CAN'T MERGE INTO ITSELF");
    return;
  }
  // Told by the names before the second header is read: read with the
  // other kind of key it would only look like a wrong access code.
  if (IsProtectedName(first) != IsProtectedName(second)) {
    s.Fail("Dababases are incompatible.");
    return;
  }
  // Locked once the refusals by name are past: the first as a writer, the
  // second as a reader, until the merge is over.
  LockScope locks(s.platform.locks, s.drives);
  if (!TakeLock(s, locks, first, LockMode::kExclusive) || !TakeLock(s, locks, second, LockMode::kShared)) return;
  const std::optional<Layout> second_layout = s.ReadDatabaseHeader(second);
  if (!second_layout) return;
  if (second_layout->record_size() != layout->record_size() ||
      second_layout->field_count() != layout->field_count()) {
    s.Fail("Dababases are incompatible.");
    return;
  }

  DatabaseMerge merge(s.drives, first, second, *layout, s.key);
  s.WriteLine("Locating last record in " + name);
  const int p0 = merge.LocateEnd();
  s.WriteLine("Append starts at no." + InlineNumber(p0));
  // The index numbers records with four digits: refused before anything is
  // written.
  if (!merge.MergedFitsLimit()) {
    s.Fail("Too many records: the merge would pass 9999.");
    return;
  }
  s.SetBatchSize(static_cast<size_t>(layout->record_size()));

  // From the first record appended until the new index is in place, a
  // failure puts the first database back as it was.
  try {
    s.WriteLine("Appending has begun...");
    const int copied = merge.Append(RecordsPerBatch(s.batch_size));
    s.WriteLine("Merge completed successfully,");
    s.WriteLine(InlineNumber(copied) + "records were copied across.");
    s.WriteLine("Building new Index...");
    merge.RebuildIndex();
  } catch (const FileError& e) {
    s.WriteLine("");
    s.WriteLine("Error" + InlineNumber(e.number()) + " at line" + InlineNumber(merge.position()));
    // An error about a file of its own (a link in a database's place) says
    // which file.
    if (!e.file().empty()) s.WriteLine(e.what());
    s.console.Beep();
    s.WriteLine("An error has occurred during the merge.");
    s.WriteLine("I will therefore restore the");
    s.WriteLine("end-of-file marker for " + first);
    s.WriteLine("to its original location.");
    try {
      merge.RestoreEnd();
    } catch (const FileError& restore_error) {
      s.console.Beep();
      s.WriteLine("Error" + InlineNumber(restore_error.number()) + "- " + first + " could not be put back as it was.");
    }
    s.Message("");
    return;
  }
  s.WriteLine("");
  s.WriteLine("Index created successfully.");
  s.WriteLine("It is in 'physical' sequence.");
  s.Message("");
}

}  // namespace kx
