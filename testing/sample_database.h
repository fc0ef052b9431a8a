// A database written straight to its files, for tests that start from a
// database already on a drive: the header, the records, an index over them
// and both end markers, scrambled with the access code `code` when it is not
// empty (a protected database, whose name ends with "!"); and the context
// the main program hands over with such a database loaded.
#ifndef KX_TESTING_SAMPLE_DATABASE_H_
#define KX_TESTING_SAMPLE_DATABASE_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell/chain_context.h"
#include "common/database/field_layout.h"
#include "testing/headless_machine.h"

namespace kx {

// The bytes of a database's three files.
struct SampleFiles {
  std::string hdr, dta, inx;
};

// `records` in data record order, an empty one a deleted record (its entry
// begins with "/" like the record itself); `order` the data record numbers
// as the index lists them, every record in data record order when empty.
SampleFiles SampleDatabaseFiles(const std::vector<FieldDef>& fields,
                                const std::vector<std::vector<std::string>>& records, std::string_view code = "",
                                const std::vector<int>& order = {});

// `db` names a drive and a database, "A:CLIENTS".
void WriteSampleDatabase(const HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                         const std::vector<std::vector<std::string>>& records, std::string_view code = "",
                         const std::vector<int>& order = {});

// The same files in a drive's folder of a real data folder, for tests that
// start a program on a terminal: `name` is the database's name, "CLIENTS".
void WriteSampleDatabase(const std::filesystem::path& drive_folder, std::string_view name,
                         const std::vector<FieldDef>& fields, const std::vector<std::vector<std::string>>& records,
                         std::string_view code = "");

// The records of an unprotected database in index order, each field as
// stored.
std::vector<std::vector<std::string>> IndexedValues(const HeadlessMachine& m, std::string_view db,
                                                     const std::vector<FieldDef>& fields);

// How the record length stands in a handed-over context: negative, the mark
// the main program sets when it hands over, or plain.
enum class HandOverMark { kMarked, kPlain };

// The context the main program hands over with `db` loaded: its fields,
// `record_count` records, the access code typed for it, an 80-column screen
// in white on black.
ChainContext HandedContext(std::string_view db, const std::vector<FieldDef>& fields, int record_count,
                           std::string_view code = "", HandOverMark mark = HandOverMark::kMarked);

// Writes the sample database and sets the machine's context to what the main
// program hands over for it (the report program's start).
void OpenSampleDatabase(HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                        const std::vector<std::vector<std::string>>& records);

// A file beside the drive folders holding `code` as its first line, that
// only its owner may read: the access code of a job (--code-file).
std::filesystem::path WriteCodeFile(const HeadlessMachine& m, std::string_view code);

}  // namespace kx

#endif  // KX_TESTING_SAMPLE_DATABASE_H_
