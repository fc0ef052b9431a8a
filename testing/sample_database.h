// A database written straight to its files, for tests that start from a
// database already on a drive: the header, the records in index order and
// both end markers, scrambled with the access code `code` when it is not
// empty (a protected database, whose name ends with "!").
#ifndef KX_TESTING_SAMPLE_DATABASE_H_
#define KX_TESTING_SAMPLE_DATABASE_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_layout.h"
#include "testing/headless_machine.h"

namespace kx {

void WriteSampleDatabase(const HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                         const std::vector<std::vector<std::string>>& records, std::string_view code = "");

// Writes the sample database and sets the machine's context to what the main
// program hands over for it (the report program's start).
void OpenSampleDatabase(HeadlessMachine& m, std::string_view db, const std::vector<FieldDef>& fields,
                        const std::vector<std::vector<std::string>>& records);

// A file beside the drive folders holding `code` as its first line, that
// only its owner may read: the access code of a job (--code-file).
std::filesystem::path WriteCodeFile(const HeadlessMachine& m, std::string_view code);

}  // namespace kx

#endif  // KX_TESTING_SAMPLE_DATABASE_H_
