// A clone: a new database whose fields are the items of a report format and
// whose records are the selected records of the open one, copied into the
// new layout.
//
// Fields of the clone, one per format item that declares one, in format
// order:
//   field n        its name, its new length; the record's value fitted to it
//   text           the item as stored, quotes included (cut to 12
//                  characters), the text's length; the text
//   blanks n       ">" and n with its leading blank ("> 5"), n; n blanks
//   record number  "RCD.", 4; the index position right-aligned in 4
// Line breaks, backspaces, tabs and computed columns declare none.
//
// Files, base name as typed (a name ending with "!" is protected, and all
// three are scrambled with the clone's own code):
//   NAME.DTA  each record's values without separators and a carriage
//             return; then 255 "\" and CR LF, which ends the data
//   NAME.INX  255 "\" and CR LF: an index with no entries yet
//   NAME.HDR  two lines per field: its name, its length with a leading blank
// All three are written as new files and take their names only when the
// clone is complete, so a failure never leaves a half clone.
#ifndef KX_PRINT_CLONE_WRITER_H_
#define KX_PRINT_CLONE_WRITER_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/database_commit.h"
#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"
#include "platform/files/new_file.h"
#include "print/output_device.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

struct PrintSession;
struct PrintRequest;
struct ReportOutput;

// Why no database could be made of this format, naming the item, or nothing
// when one can: a text item that is empty or longer than 65 characters, a
// blanks item above 65, more than 41 fields or none at all.
std::optional<std::string> CloneProblem(const ReportFormat& format, const std::vector<FieldDef>& fields);

// The clone's fields; `new_lengths` holds one length per field of the open
// database.
std::vector<FieldDef> CloneFields(const ReportFormat& format, const std::vector<FieldDef>& fields,
                                  const std::vector<int>& new_lengths);

// A field value in its new length. A numeric field keeps the report's
// right-aligned value when the new length is at least the old one; in a
// shorter one it is right-aligned within the new length, and shows asterisks
// when the value without its blanks does not fit.
std::string CloneValue(const FieldDef& field, std::string_view value, int new_length);

// One record of the clone without its carriage return. Numeric fields add to
// `totals` as in a report.
std::string CloneRecord(const ReportFormat& format, const std::vector<FieldDef>& fields,
                        const std::vector<int>& new_lengths, const std::vector<std::string>& values, int position,
                        ReportTotals& totals);

// Writes a line of the clone's data file for each record the request
// selects, in index order. Escape pressed between records stops it
// (`output.stopped`); the records copied so far stay.
void CopyCloneRecords(PrintSession& s, const PrintRequest& request, ReportOutput& output);

// Ends the clone's data file, puts the clone's files in place and closes
// the output; tells the user the clone was made and must be sorted before
// its first use. Throws CloneNotMade when the files cannot be put in place;
// then nothing of the clone is left.
void FinishClone(PrintSession& s, const PrintRequest& request, ReportOutput& output);

// The clone's data file while the run writes it. Closing it before Finish
// leaves nothing behind.
class CloneDevice : public OutputDevice {
 public:
  // `database` is "A:NAME" as typed; `most_open` the mode of the data file
  // the clone is made from, which no file of the clone passes. Throws
  // FileError when the new file cannot be made.
  CloneDevice(const Drives& drives, std::string database, std::optional<mode_t> most_open = std::nullopt);
  void Write(std::string_view bytes) override;
  void Close() override;
  void Abandon() override { Close(); }

  const std::string& database() const { return database_; }
  // Writes the index and the header and puts the three files in place of
  // any database of that name (its smart keys go too), by one database
  // commit. Throws FileError; then no clone is made, and a database of
  // that name is as it was.
  void Finish(const std::vector<FieldDef>& fields, const ScrambleKey& key);

 private:
  std::string database_;
  NewFileOptions options_;
  std::unique_ptr<DatabaseCommit> commit_;
  NewFile* data_ = nullptr;  // the commit's new data file
};

}  // namespace kx

#endif  // KX_PRINT_CLONE_WRITER_H_
