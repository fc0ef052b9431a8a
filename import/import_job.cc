// The import program's job from the command line: the input file, the
// database, the format and whether the records go after those there or in
// their place, read into the request the dialogue fills, and the same run.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/database/database_name.h"
#include "common/shell/job.h"
#include "common/database/numeric_value.h"
#include "common/database/text_items.h"
#include "import/database_import.h"
#include "import/input_text.h"
#include "import/kx_impor.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

const ProgramInfo kKxImporInfo{
    .command = "kx-impor",
    .summary = "Fills a defined database from a mail-merge, text, DIF or CSV file.",
    .job_forms = "B:IN.CSV A:CLIENTS --format FORMAT [--add | --replace]",
    .job_options =
        "  B:IN.CSV           the input file: a file of a drive, or a path\n"
        "  A:CLIENTS          the database to fill (drive, colon, name)\n"
        "  --format FORMAT    mailmerge (commas and quotes), text (fixed length), dif or\n"
        "                     csv (a heading row naming the fields)\n"
        "  --add              the records go after those the database holds\n"
        "  --replace          the records take the place of those it holds\n"
        "                     (a database that holds records needs one of the two)\n",
};

namespace {

enum : int { kFormatOption = 2, kAddOption, kReplaceOption };

struct ImportJobWords {
  std::vector<std::string> words;  // the input file, then the database
  std::optional<std::string> format;
  std::optional<ImportMode> mode;
};

ImportFormat FormatNamed(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "mailmerge") return ImportFormat::kMailMerge;
  if (lower == "text") return ImportFormat::kText;
  if (lower == "dif") return ImportFormat::kDif;
  if (lower == "csv") return ImportFormat::kCsv;
  throw UsageError("--format " + name + ": the formats are mailmerge, text, dif and csv");
}

void Take(ImportJobWords& w, int id, const std::string& value) {
  switch (id) {
    case kJobWord:
      if (w.words.size() == 2) throw UsageError("an input file and a database: '" + value + "' is one too many");
      w.words.push_back(value);
      return;
    case kFormatOption:
      if (w.format) throw UsageError("--format is given twice");
      w.format = value;
      return;
    case kAddOption:
    case kReplaceOption: {
      const ImportMode mode = id == kAddOption ? ImportMode::kAdd : ImportMode::kReplace;
      if (w.mode && *w.mode != mode) throw UsageError("--add and --replace do not go together");
      w.mode = mode;
      return;
    }
  }
}

// "B:IN.CSV" (a letter A to H, a colon, a name) is a file of a drive;
// anything else a path.
bool IsDriveFile(const std::string& name) {
  return name.size() > 2 && name[1] == ':' && std::toupper(static_cast<unsigned char>(name[0])) >= 'A' &&
         std::toupper(static_cast<unsigned char>(name[0])) <= 'H' && name.find('/') == std::string::npos;
}

std::string Records(long n) { return GroupedCount(n) + (n == 1 ? " record" : " records"); }

int RunImportJob(JobRun& job, std::FILE* err) {
  ImportJobWords w;
  if (auto status = job.Parse({{"format", true, kFormatOption}, {"add", false, kAddOption},
                               {"replace", false, kReplaceOption}},
                              [&](int id, const std::string& value) { Take(w, id, value); })) {
    return *status;
  }
  if (w.words.size() < 2) throw UsageError("which input file and which database? (for example B:IN.CSV A:CLIENTS)");
  if (!w.format) throw UsageError("which format? give --format mailmerge, text, dif or csv");
  ImportRequest request;
  request.format = FormatNamed(*w.format);
  const std::string db = UpperCase(w.words[1]);
  JobRun::CheckName(db);

  LinePlatform& platform = job.line_platform();
  const std::string& input = w.words[0];
  if (IsDriveFile(input)) {
    request.input = UpperCase(input);
    try {
      request.path = platform.drives.Resolve(request.input);
    } catch (const FileError& e) {
      throw JobFailure(kJobFailed, FileErrorText(e, request.input) + "; nothing was imported");
    }
  } else {
    request.input = input;
    request.path = input;
  }
  // The input file must be there, and be a file, before the database is
  // opened (the dialogue asks for it first too).
  try {
    FileLineSource probe(request.path);
  } catch (const FileError& e) {
    throw JobFailure(kJobFailed, FileErrorText(e, request.input) + "; nothing was imported");
  }

  const OpenedDatabase opened = job.Open(db, LockMode::kExclusive);
  int held = 0;
  try {
    held = CountLiveRecords(platform.drives, db, opened.layout, opened.key);
  } catch (const FileError& e) {
    throw JobFailure(kJobFailed, FileErrorText(e, FileSpec(db, kIndexExt)) + "; nothing was imported");
  }
  // Records there are never replaced, nor added to, without a word.
  if (held > 0 && !w.mode) {
    throw JobFailure(kJobFailed, db + " holds " + Records(held) + ": give --add or --replace; nothing was imported");
  }
  request.mode = w.mode.value_or(ImportMode::kReplace);

  ImportResult result;
  try {
    result = RunImport(platform.drives, opened, request);
  } catch (const FileError& e) {
    throw JobFailure(kJobFailed, FileErrorText(e, request.input) + "; nothing was imported, " + db + " is unchanged.");
  }
  if (result.status != ImportStatus::kImported) {
    std::vector<std::string> lines = ImportReportLines(result, request.input, db, opened.layout, request.mode);
    if (result.status == ImportStatus::kNoColumns) {
      std::string names;
      for (const FieldDef& f : opened.layout.fields) names += (names.empty() ? "" : ", ") + f.name;
      throw JobFailure(kJobFailed, lines.front() + " (its fields: " + names + ")");
    }
    // Every problem on a line of its own; the last says nothing was written.
    for (size_t i = 0; i + 1 < lines.size(); ++i) std::fprintf(err, "%s\n", lines[i].c_str());
    throw JobFailure(kJobFailed, lines.back());
  }
  // What was changed on the way in is never left out, --quiet or not.
  for (const std::string& line : ImportChangeLines(result)) std::fprintf(err, "%s\n", line.c_str());
  std::string summary = db + ": " + Records(result.records) + " imported from " + request.input;
  if (request.mode == ImportMode::kAdd) {
    summary += ", added after the " + GroupedCount(result.kept_records) + " there";
  }
  job.Summary(summary);
  return kJobDone;
}

}  // namespace

int KxImporJob(JobHost& host, int argc, const char* const* argv) {
  std::FILE* err = host.err;
  return RunJob(host, kKxImporInfo, argc, argv, [err](JobRun& job) { return RunImportJob(job, err); });
}

}  // namespace kx
