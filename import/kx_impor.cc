#include "import/kx_impor.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "common/access_code.h"
#include "common/chain_context.h"
#include "common/database_name.h"
#include "common/header_file.h"
#include "common/numeric_value.h"
#include "import/database_import.h"
#include "import/import_reader.h"
#include "import/input_text.h"
#include "platform/database_lock.h"
#include "platform/file_error.h"

namespace kx {

namespace {

constexpr int kBoxInside = 35;

// Code page 437 box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

void WriteTitleBox(LineConsole& console) {
  auto centred = [](std::string_view text) {
    const size_t left = (kBoxInside - text.size()) / 2;
    std::string line(1, kVertical);
    line += std::string(left, ' ');
    line += text;
    line += std::string(kBoxInside - left - text.size(), ' ');
    line += kVertical;
    return line;
  };
  console.WriteLine(kTopLeft + std::string(kBoxInside, kHorizontal) + kTopRight);
  console.WriteLine(centred("KX-IMPOR"));
  console.WriteLine(centred("Fills a database from a"));
  console.WriteLine(centred("mail-merge, text or DIF file"));
  console.WriteLine(kBottomLeft + std::string(kBoxInside, kHorizontal) + kBottomRight);
}

// The answer without blanks around it, letters in upper case (the system's
// file names are upper case).
std::string Tidy(std::string_view answer) {
  const size_t first = answer.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const size_t last = answer.find_last_not_of(' ');
  std::string text(answer.substr(first, last - first + 1));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A drive answer ("B" or "B:") and a name make "B:NAME".
std::string FileSpecOf(const std::string& drive, const std::string& name) {
  std::string letter = drive;
  if (!letter.empty() && letter.back() == ':') letter.pop_back();
  return letter + ":" + name;
}

// Why a header that was found cannot be used. Only bad lengths can come
// from a wrong access code.
std::string HeaderFailure(const std::string& db, HeaderStatus status) {
  switch (status) {
    case HeaderStatus::kMissing: return db + ".HDR: " + FileErrorMessage(err::kFileNotFound);
    case HeaderStatus::kNoFields: return db + ".HDR is damaged: it defines no field.";
    case HeaderStatus::kTooManyFields: return db + ".HDR is damaged: it defines more than 41 fields.";
    default:
      return IsProtectedName(db) ? "The access code does not open " + db + "."
                                 : db + ".HDR is damaged: its field lengths are not 1 to 65.";
  }
}

class Impor {
 public:
  explicit Impor(LinePlatform& platform) : p_(platform), console_(platform.console) {}
  int Run();

 private:
  // Writes the prompt and reads the answer; false when the input has ended.
  bool Ask(std::string_view prompt, std::string* answer);
  int Stop(const std::string& message) {
    console_.WriteLine(message);
    return 1;
  }
  int Import(ImportFormat format, const Layout& layout, const ScrambleKey& key);

  LinePlatform& p_;
  LineConsole& console_;
  std::string input_;  // "B:NAMES.TXT"
  std::string db_;     // "A:CLIENTS"
};

bool Impor::Ask(std::string_view prompt, std::string* answer) {
  console_.Write(prompt);
  if (console_.ReadLine(answer)) return true;
  console_.WriteLine("");
  return false;
}

int Impor::Run() {
  const std::string kNoAnswer = "No answer: nothing was imported.";
  console_.ClearScreen();
  WriteTitleBox(console_);
  console_.SetLineWrap(false);
  console_.WriteLine("");

  std::string drive;
  std::string name;
  if (!Ask("Which drive has the input file:", &drive) || !Ask("What's the input file name:", &name)) {
    return Stop(kNoAnswer);
  }
  input_ = FileSpecOf(Tidy(drive), Tidy(name));
  try {
    // The input file must be there before anything else is asked.
    TextFileReader probe;
    probe.Open(p_.drives.Resolve(input_));
  } catch (const FileError& e) {
    return Stop(FileErrorText(e, input_));
  }

  console_.WriteLine("");
  if (!Ask("Which drive has database definition:", &drive) || !Ask("What's the database name:", &name)) {
    return Stop(kNoAnswer);
  }
  db_ = FileSpecOf(Tidy(drive), Tidy(name));
  if (!IsValidDatabaseString(db_)) return Stop(db_ + ": " + FileErrorMessage(err::kBadFileName));
  try {
    if (!p_.drives.Exists(FileSpec(db_, ".HDR"))) return Stop(HeaderFailure(db_, HeaderStatus::kMissing));
    // The import replaces the records: held as a writer until the program ends.
    if (!p_.locks.Lock(p_.drives, db_, LockMode::kExclusive)) return Stop(InUseMessage(db_) + "; nothing was imported.");
  } catch (const FileError& e) {
    return Stop(FileErrorText(e, db_));
  }

  console_.WriteLine("");
  console_.WriteLine("Checking the database header file...");
  ScrambleKey key;
  if (IsProtectedName(db_)) {
    std::string code = EnterAccessCode(console_, "Access code:", 65);
    key = DeriveKey(code);
    WipeString(code);
    if (!key.active) return Stop("No access code: nothing was imported.");
  }
  HeaderReadResult header = ReadHeader(p_.drives, db_, key);
  if (header.status == HeaderStatus::kUnreadable) return Stop(header.problem);
  if (header.status != HeaderStatus::kOk) return Stop(HeaderFailure(db_, header.status));
  const Layout layout = MakeLayout(std::move(header.fields));

  console_.WriteLine("O.K.");
  console_.WriteLine("");
  console_.WriteLine("");
  console_.WriteLine("1) Mailmerge.    (commas & quotes)");
  console_.WriteLine("2) Text editor.  (fixed length, cr)");
  console_.WriteLine("3) DIF.          (visicalc, etc.)");
  console_.WriteLine("");
  console_.WriteLine("What is the format");
  std::string answer;
  for (;;) {
    if (!Ask("  of the input file? (1,2,3):", &answer)) return Stop(kNoAnswer);
    answer = Tidy(answer);
    if (answer == "1" || answer == "2" || answer == "3") break;
  }
  return Import(static_cast<ImportFormat>(answer[0] - '0'), layout, key);
}

int Impor::Import(ImportFormat format, const Layout& layout, const ScrambleKey& key) {
  const std::string unchanged = "; nothing was imported, " + db_ + " is unchanged.";
  ImportResult result;
  int replaced = 0;
  long first_replaced_line = 0;
  try {
    const std::filesystem::path path = p_.drives.Resolve(input_);
    TextCharset charset;
    {
      FileLineSource look(path);
      charset = DetectInputCharset(look);
    }
    FileLineSource file(path);
    DecodedLineSource input(file, charset);
    console_.WriteLine("");
    console_.WriteLine("Processing the data...");
    RecordReader reader(input, format, layout);
    result = ImportDatabase(p_.drives, db_, layout, key, reader);
    replaced = input.replaced();
    first_replaced_line = input.first_replaced_line();
  } catch (const FileError& e) {
    return Stop(FileErrorText(e, input_) + unchanged);
  }
  switch (result.status) {
    case ImportStatus::kImported:
      break;
    case ImportStatus::kEndsInsideTuple:
      return Stop(input_ + " ends inside a tuple" + unchanged);
    case ImportStatus::kNumberTooLarge:
      return Stop("Line " + std::to_string(result.overflow.line) + " of " + input_ + ": " + result.overflow.number +
                  " does not fit " + result.overflow.field + " (" + std::to_string(result.overflow.length) +
                  " characters)" + unchanged);
    case ImportStatus::kTooManyRecords:
      return Stop(input_ + " holds more than " + std::to_string(kMaxRecords) + " records" + unchanged);
    case ImportStatus::kFailed:
      return Stop(std::string(FileErrorMessage(result.error_number)) + unchanged);
    case ImportStatus::kIndexNotReplaced:
      return Stop(std::string(FileErrorMessage(result.error_number)) + ": the records are in " + db_ +
                  ".DTA but its index is the old one; KX-FIX rebuilds it.");
  }
  console_.WriteLine("");
  console_.WriteLine("File " + input_);
  console_.WriteLine("successfully imported into ");
  console_.WriteLine("database " + db_);
  console_.WriteLine("");
  console_.WriteLine("Records imported:" + NumberText(result.records));
  if (replaced > 0) {
    // Never in silence: the user checks the records these lines made.
    console_.WriteLine("Characters replaced:" + NumberText(replaced) + " (not in code page 437), the first on line" +
                       NumberText(first_replaced_line));
  }
  console_.WriteLine("");
  return 0;
}

}  // namespace

int KxImpor(LinePlatform& platform) { return Impor(platform).Run(); }

}  // namespace kx
