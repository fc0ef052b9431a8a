#include "common/database/header_file.h"

#include "common/database/database_name.h"
#include "common/database/numeric_value.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

namespace {

// Splits text into lines ending with CR LF (a lone LF or CR ends a line
// too); a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

// A length line as the system writes it: a blank, then one or two digits.
bool IsWrittenLength(std::string_view line) {
  if (line.size() < 2 || line.size() > 3 || line[0] != ' ') return false;
  for (char c : line.substr(1)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

HeaderReadResult ParseHeader(std::string_view bytes, const ScrambleKey& key) {
  // A text file may end with NULs (block padding) or a Ctrl-Z.
  while (!bytes.empty() && (bytes.back() == '\0' || bytes.back() == 26)) bytes.remove_suffix(1);
  std::vector<std::string> lines = SplitLines(bytes);
  HeaderReadResult result;
  if (lines.empty()) {
    result.status = HeaderStatus::kNoFields;
    return result;
  }
  for (size_t i = 0; i < lines.size(); i += 2) {
    std::string name = lines[i];
    Unscramble(name, kHeaderPosition, key);
    std::string length_line = i + 1 < lines.size() ? lines[i + 1] : std::string();
    Unscramble(length_line, kHeaderPosition, key);
    double length = RoundHalfAway(NumericValue(length_line));
    const bool written_form = !key.active || IsWrittenLength(length_line);
    if (!written_form || !(length >= 1 && length <= kMaxFieldLength)) {
      result.status = key.active ? HeaderStatus::kWrongCode : HeaderStatus::kBadLength;
      result.fields.clear();
      return result;
    }
    if (static_cast<int>(result.fields.size()) == kMaxFields) {
      result.status = HeaderStatus::kTooManyFields;
      result.fields.clear();
      return result;
    }
    result.fields.push_back(FieldDef{name, static_cast<int>(length)});
  }
  result.status = HeaderStatus::kOk;
  return result;
}

HeaderReadResult ReadHeader(const Drives& drives, std::string_view db, const ScrambleKey& key) {
  std::string bytes;
  try {
    bytes = drives.ReadFile(FileSpec(db, kHeaderExt), kMaxHeaderBytes);
  } catch (const FileError& e) {
    // Not there, on a drive not ready or under a bad name: missing, as
    // ever. A name that stands for something other than a header is told.
    HeaderReadResult result;
    if (e.number() != err::kNotRegularFile && e.number() != err::kTooMuchInput) return result;
    result.status = HeaderStatus::kUnreadable;
    result.problem = e.number() == err::kTooMuchInput
                         ? std::string(db) + ".HDR is damaged: it is larger than a header of 41 fields."
                         : e.what();
    return result;
  }
  // A protected database is always scrambled: read without a key (no code
  // was given) its lines could pass for a header, and plain records would
  // then be written among scrambled ones.
  if (IsProtectedName(db) && !key.active) return HeaderReadResult{HeaderStatus::kWrongCode, {}};
  return ParseHeader(bytes, key);
}

std::string FormatHeader(const std::vector<FieldDef>& fields, const ScrambleKey& key) {
  std::string out;
  for (const FieldDef& f : fields) {
    std::string name = f.name;
    Scramble(name, kHeaderPosition, key);
    std::string length = NumberText(f.length);
    Scramble(length, kHeaderPosition, key);
    out += name + "\r\n" + length + "\r\n";
  }
  return out;
}

void WriteHeader(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                 const ScrambleKey& key) {
  // A database's own file is never more open than its records.
  drives.WriteFileAtomic(FileSpec(db, kHeaderExt), FormatHeader(fields, key),
                         NewFileOptions{.most_open = drives.FileMode(FileSpec(db, kDataExt))});
}

bool AccessCodeFits(const Drives& drives, std::string_view db, const ScrambleKey& key) {
  return ReadHeader(drives, db, key).status == HeaderStatus::kOk;
}

}  // namespace kx
