// Filling a database with imported records, all or nothing. The records go
// to new data and index files beside the database's own (record k is data
// record k and index entry k, then the end markers at k); the database's
// files are replaced only once the whole input has been read and written.
// Any failure before that (input that ends inside a DIF tuple, a number too
// large for its field, more records than an index entry can number, a read or
// write error, a killed process)
// leaves the database exactly as it was.
//
// The data file is put in place first, then the index. Should the index
// not go in place, the old data file, still open, is put back. A crash
// between the two leaves the new data beside the old index: the repair
// program's index rebuilt from the data file is then exactly the index the
// import would have written (records in file order).
#ifndef KX_IMPORT_DATABASE_IMPORT_H_
#define KX_IMPORT_DATABASE_IMPORT_H_

#include <string_view>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "import/import_reader.h"
#include "platform/drives.h"

namespace kx {

enum class ImportStatus {
  kImported,
  kEndsInsideTuple,
  kNumberTooLarge,  // see `overflow`
  kTooManyRecords,  // more than 9,999
  kFailed,          // a read or write error; the database is unchanged
  kIndexNotReplaced,  // the new data is in place, the old index beside it
};

struct ImportResult {
  ImportStatus status = ImportStatus::kFailed;
  int records = 0;       // records imported (or read before the failure)
  int error_number = 0;  // the file error of kFailed and kIndexNotReplaced
  NumberOverflow overflow;  // of kNumberTooLarge
};

ImportResult ImportDatabase(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, RecordReader& reader);

}  // namespace kx

#endif  // KX_IMPORT_DATABASE_IMPORT_H_
