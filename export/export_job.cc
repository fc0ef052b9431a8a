// The export program's job from the command line: the database, the format
// and where the file goes, read into the request the dialogue fills, and
// the same run.
#include <cctype>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>

#include "common/database/database_name.h"
#include "common/shell/job.h"
#include "common/database/text_items.h"
#include "export/database_export.h"
#include "export/export_formats.h"
#include "export/kx_expor.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

// The format words listed here have to agree with FormatNamed, the drive letters with DriveOf, and
// the default of "-" with the value_or in RunExportJob.
const ProgramInfo kKxExporInfo{
    .command = "kx-expor",
    .summary = "Writes a database to a mail-merge, cell, DIF, text or CSV file;\n"
               "reached from kx-base (EXP) or kx-util, or given a database and a format.",
    .job_forms = "A:CLIENTS --format FORMAT [--output B:|FILE|-]",
    .job_options =
        "  A:CLIENTS          the database to export (drive, colon, name)\n"
        "  --format FORMAT    mailmerge (NAME.WS), cells (NAME.VC), dif (NAME.DIF),\n"
        "                     text (NAME.TXT) or csv (NAME.CSV, with a heading row)\n"
        "  --output WHERE     B: (the file B:CLIENTS.WS and so on, on drives A to H),\n"
        "                     FILE (a path; written whole or not at all) or -\n"
        "                     (standard output, the default); text in the locale's\n"
        "                     character set\n",
};

namespace {

// Take switches on these ids together with kJobWord, so neither may equal it.
enum : int { kFormatOption = 2, kOutputOption };

// The words as Take collects them, before their meaning is checked. An empty db means no database
// has been named yet. The optionals tell an option left out from one given an empty value: a
// missing output becomes "-", an empty one is refused by Destination.
struct ExportJobWords {
  std::string db;
  std::optional<std::string> format;
  std::optional<std::string> output;
};

ExportFormat FormatNamed(const std::string& name) {
  // Only this copy is lowered, so CSV and Csv both match while the error message repeats the word
  // as it was typed.
  const std::string lower = [&] {
    std::string text = name;
    // The cast to unsigned char is needed because tolower is undefined for a negative char, which
    // a byte above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }();
  if (lower == "mailmerge") return ExportFormat::kMailMerge;
  if (lower == "cells") return ExportFormat::kVisiCalc;
  if (lower == "dif") return ExportFormat::kDif;
  if (lower == "text") return ExportFormat::kText;
  if (lower == "csv") return ExportFormat::kCsv;
  throw UsageError("--format " + name + ": the formats are mailmerge, cells, dif, text and csv");
}

void Take(ExportJobWords& w, int id, const std::string& value) {
  // A second use is refused even when it repeats the same value, so neither one silently wins.
  auto once = [&](std::optional<std::string>& slot, const char* option) {
    if (slot) throw UsageError(std::string(option) + " is given twice");
    slot = value;
  };
  switch (id) {
    case kJobWord:
      if (!w.db.empty()) throw UsageError("one database at a time: '" + value + "' is one too many");
      // Upper case from here on, so a:clients and A:CLIENTS name the same database in file names
      // and messages.
      w.db = UpperCase(value);
      return;
    case kFormatOption: once(w.format, "--format"); return;
    case kOutputOption: once(w.output, "--output"); return;
  }
}

// The drive of a "B:" answer, or none for anything else.
std::optional<char> DriveOf(const std::string& value) {
  // Exactly two characters with the colon second: "b:" gives B, while "-" and "B:X" give none.
  // "J:" throws instead of falling through to be taken as a path.
  if (value.size() != 2 || value[1] != ':') return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (letter < 'A' || letter > 'H') throw UsageError("--output " + value + ": the drives are A: to H:");
  return letter;
}

// Fills where the request's file goes from --output; the name the job's
// lines give it.
std::string Destination(const std::string& db, const std::string& output, ExportRequest& request, JobRun& job) {
  // The order of the tests matters: what none of the earlier ones claims or refuses is taken as a
  // path.
  if (output == "-") {
    request.destination = ExportDestination::kStandardOutput;
    request.stream = job.out();
    return "standard output";
  }
  if (const std::optional<char> drive = DriveOf(output)) {
    request.destination = ExportDestination::kDriveFile;
    // Reads request.format, so the format must be set before Destination is called. A:CLIENTS as
    // cells to B: gives B:CLIENTS.VC.
    request.file = ExportFileName(db, *drive, request.format);
    return request.file;
  }
  // "B:NAME" would read as a file of drive B, which the dialogue never
  // writes under another name than the database's.
  if (output.size() >= 2 && output[1] == ':' && std::isalpha(static_cast<unsigned char>(output[0]))) {
    throw UsageError("--output " + output + ": a drive is given as B: alone (its file takes the database's "
                     "name); a file of your own as a path");
  }
  if (output.empty()) throw UsageError("--output needs B:, a file's path or -");
  request.destination = ExportDestination::kOutsideFile;
  request.path = output;
  return output;
}

// An export written over one of the database's own files would put the
// export in place of the records it was made from.
bool IsFileOfDatabase(const Drives& drives, const std::string& db, const std::filesystem::path& path) {
  for (std::string_view ext : kDatabaseFileExts) {
    std::error_code missing;
    // equivalent compares the files themselves, not the spelling, so a relative path or a link to
    // the data file is caught too. With the error_code it returns false instead of throwing when a
    // file does not exist, the usual case for a new output file.
    if (std::filesystem::equivalent(path, drives.Resolve(FileSpec(db, ext)), missing)) return true;
  }
  return false;
}

std::string Records(long n) { return GroupedCount(n) + (n == 1 ? " record" : " records"); }

// The words are checked before the database is opened, so a mistyped command fails without taking
// its lock. The export order is then read and the destination checked before RunExport writes.
int RunExportJob(JobRun& job) {
  ExportJobWords words;
  if (auto status = job.Parse({{"format", true, kFormatOption}, {"output", true, kOutputOption}},
                              [&](int id, const std::string& value) { Take(words, id, value); })) {
    return *status;
  }
  if (words.db.empty()) throw UsageError("which database? (for example A:CLIENTS)");
  if (!words.format) throw UsageError("which format? give --format mailmerge, cells, dif, text or csv");
  ExportRequest request;
  request.format = FormatNamed(*words.format);
  const std::string where = Destination(words.db, words.output.value_or("-"), request, job);
  // Kept for the failure message: part of a stream may already be out when an error comes, so only
  // a file can be reported as not written.
  const bool to_file = request.destination != ExportDestination::kStandardOutput;

  const OpenedDatabase database = job.Open(words.db, LockMode::kShared);
  Platform& platform = job.platform();
  request.charset = platform.text_charset;
  ExportOrder order;
  try {
    // The limit caps the records taken, and left_out counts the rest. A failure here is reported
    // under the index file's name, since the output has not been touched yet.
    order = ReadExportOrder(platform.drives, database.db, database.layout, database.key,
                            ExportRecordLimit(request.format));
  } catch (const FileError& e) {
    throw JobFailure(kJobFailed, FileErrorText(e, FileSpec(database.db, kIndexExt)) + "; nothing was written");
  }
  // The count the main program hands over with: the cell file's last line.
  request.cell_file_count = order.entries;
  // Has to come before RunExport, which would otherwise replace the file. Only here does the user
  // choose the whole path; a drive file gets its name from ExportFileName.
  if (request.destination == ExportDestination::kOutsideFile &&
      IsFileOfDatabase(platform.drives, database.db, request.path)) {
    throw JobFailure(kJobFailed, where + " is a file of " + database.db + "; nothing was written");
  }
  try {
    RunExport(platform.drives, database, request, order);
  } catch (const FileError& e) {
    throw JobFailure(kJobFailed, FileErrorText(e, where) + (to_file ? "; nothing was written" : ""));
  }
  std::string summary = where + ": " + Records(static_cast<long>(order.records.size()));
  // With 10,000 rows, two of them headings, a cell file takes 9,998 records; of 12,000 the summary
  // reports 2,002 left out.
  if (order.left_out > 0) {
    summary += "; " + Records(order.left_out) + " left out: only " + GroupedCount(ExportRecordLimit(request.format)) +
               " fit this format";
  }
  // The summary goes to standard error, as the job tests show, so an export sent to standard
  // output is not mixed with it.
  job.Summary(summary);
  return kJobDone;
}

}  // namespace

// RunExportJob throws UsageError or JobFailure instead of returning a status for them, so it has
// to run inside RunJob; the tests see a JobFailure come back as kJobFailed.
int KxExporJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxExporInfo, argc, argv, RunExportJob);
}

}  // namespace kx
