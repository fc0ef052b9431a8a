/*
 * Runs the console dialog that fills a database from an import file. Run asks for the input file,
 * the database, an access code when the name is a protected one, and the file's format, checking
 * each answer before it goes on to the next question. The database is opened under an exclusive
 * lock before the format is asked, and records already in it bring one more question at a
 * terminal. Import then hands the collected answers to RunImport and prints the report lines. The
 * exit status is 0 for a finished import and 1 for every other ending.
 */
#include "import/kx_impor.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "common/database/access_code.h"
#include "common/shell/chain_context.h"
#include "common/database/database_name.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/database/text_items.h"
#include "import/database_import.h"
#include "import/import_reader.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

namespace {

// Characters between the two vertical bars, so the whole box is 37 wide.
constexpr int kBoxInside = 35;

// Code page 437 box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

void WriteTitleBox(LineConsole& console) {
  // An odd blank goes to the right: "KX-IMPOR" has 8 characters, so (35 - 8) / 2 gives 13 blanks
  // before it and 14 after. The text must not be longer than kBoxInside, or the unsigned
  // subtraction wraps round.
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
  // Callers compare answers with upper-case letters only, so "a" and " A " both count as "A".
  return UpperCase(TrimBlanks(answer));
}

// A drive answer ("B" or "B:") and a name make "B:NAME".
std::string FileSpecOf(const std::string& drive, const std::string& name) {
  std::string letter = drive;
  // The colon is taken off when typed and put back below, so "B" and "B:" both give one colon.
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

// One run of the dialog. Run fills in input_ and db_ as it goes; Import and the messages rely on
// them being set.
class Impor {
 public:
  explicit Impor(LinePlatform& platform) : p_(platform), console_(platform.console) {}
  int Run();

 private:
  // Writes the prompt and reads the answer; false when the input has ended.
  bool Ask(std::string_view prompt, std::string* answer);
  // Returns the exit status, so that a caller can end with "return Stop(...)". Wrapping goes back
  // on because Run turns it off for the dialog and a message may be longer than a line.
  int Stop(const std::string& message) {
    console_.SetLineWrap(true);
    console_.WriteLine(message);
    return 1;
  }
  int Import(const OpenedDatabase& opened, const ImportRequest& request);

  LinePlatform& p_;
  LineConsole& console_;
  std::string input_;  // "B:NAMES.TXT"
  std::string db_;     // "A:CLIENTS"
};

bool Impor::Ask(std::string_view prompt, std::string* answer) {
  console_.Write(prompt);
  if (console_.ReadLine(answer)) return true;
  // The prompt left its line open; this ends it, so that the message that follows starts on a line
  // of its own.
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
    // Checked before OpenDatabase is called, so nobody is asked for the access code of a database
    // that is not there.
    if (!p_.drives.Exists(FileSpec(db_, kHeaderExt))) return Stop(HeaderFailure(db_, HeaderStatus::kMissing));
  } catch (const FileError& e) {
    return Stop(FileErrorText(e, db_));
  }
  // The import replaces the records: held as a writer until the program ends.
  bool no_code = false;
  // The callback supplies the key: the default one for an unprotected name, else one derived from
  // the typed code. It can only return a key, so a missing code is passed out through no_code.
  const OpenedDatabase opened = OpenDatabase(p_.drives, p_.locks, db_, LockMode::kExclusive, [&] {
    console_.WriteLine("");
    console_.WriteLine("Checking the database header file...");
    ScrambleKey key;
    if (IsProtectedName(db_)) {
      std::string code = EnterAccessCode(console_, "Access code:", 65);
      key = DeriveKey(code);
      // The typed code is wiped as soon as the key is derived from it.
      WipeString(code);
      no_code = !key.active;
    }
    return key;
  });
  // Tested before the refusal, so that giving no code gets its own message, not the one for a
  // wrong code. The opening may have succeeded even so, and then its lock is given back.
  if (no_code) {
    if (opened.ok()) p_.locks.Unlock(p_.drives, db_);
    return Stop("No access code: nothing was imported.");
  }
  switch (opened.refusal) {
    case OpenRefusal::kNone: break;
    case OpenRefusal::kInUse: return Stop(RefusalMessage(opened) + "; nothing was imported.");
    case OpenRefusal::kMissing:
    case OpenRefusal::kWrongCode:
    case OpenRefusal::kDamaged: return Stop(HeaderFailure(db_, opened.header));
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly: return Stop(RefusalMessage(opened));
  }
  // A database can open without a refusal and still be read-only, which is no use to an import.
  if (opened.read_only) {
    p_.locks.Unlock(p_.drives, db_);
    return Stop(ReadOnlyMessage(db_) + "; nothing was imported.");
  }
  const Layout& layout = opened.layout;
  const ScrambleKey& key = opened.key;

  console_.WriteLine("O.K.");
  console_.WriteLine("");
  console_.WriteLine("");
  console_.WriteLine("1) Mailmerge.    (commas & quotes)");
  console_.WriteLine("2) Text editor.  (fixed length, cr)");
  console_.WriteLine("3) DIF.          (visicalc, etc.)");
  console_.WriteLine("4) CSV.          (heading row, commas)");
  console_.WriteLine("");
  console_.WriteLine("What is the format");
  std::string answer;
  // Any other answer, an empty one included, brings the question again; only the end of the input
  // leaves without a choice.
  for (;;) {
    if (!Ask("  of the input file? (1,2,3,4):", &answer)) return Stop(kNoAnswer);
    answer = Tidy(answer);
    if (answer == "1" || answer == "2" || answer == "3" || answer == "4") break;
  }
  // Relies on the ImportFormat values matching the menu: "3" gives 3, which is kDif. The loop
  // above has let through only "1" to "4".
  const ImportFormat format = static_cast<ImportFormat>(answer[0] - '0');

  // Records already there are replaced only when the user says so. From a
  // pipe the import replaces, as it always has, so scripts keep working.
  ImportMode mode = ImportMode::kReplace;
  if (console_.InputIsTerminal()) {
    int held = 0;
    try {
      // Runs only at a terminal. A count of 0 skips the question and leaves the mode at kReplace.
      held = CountLiveRecords(p_.drives, db_, layout, key);
    } catch (const FileError& e) {
      return Stop(FileErrorText(e, FileSpec(db_, kIndexExt)) + "; nothing was imported.");
    }
    if (held > 0) {
      console_.WriteLine("");
      const std::string question = db_ + " holds" + NumberText(held) + (held == 1 ? " record" : " records") +
                                   ". Add the new ones after " + (held == 1 ? "it" : "them") + ", or Replace " +
                                   (held == 1 ? "it" : "them") + "? (A,R):";
      for (;;) {
        if (!Ask(question, &answer)) return Stop(kNoAnswer);
        answer = Tidy(answer);
        // Unlike the format question, an empty answer here gives up, so pressing Enter never
        // replaces records.
        if (answer.empty()) return Stop("No choice made; nothing was imported, " + db_ + " is unchanged.");
        if (answer == "A" || answer == "R") break;
      }
      if (answer == "A") mode = ImportMode::kAdd;
    }
  }
  // The name as typed goes along with the resolved path.
  return Import(opened, ImportRequest{input_, p_.drives.Resolve(input_), format, mode});
}

int Impor::Import(const OpenedDatabase& opened, const ImportRequest& request) {
  ImportResult result;
  try {
    console_.WriteLine("");
    console_.WriteLine("Processing the data...");
    result = RunImport(p_.drives, opened, request);
  } catch (const FileError& e) {
    return Stop(FileErrorText(e, input_) + "; nothing was imported, " + db_ + " is unchanged.");
  }
  // Built for both endings; the status then decides about wrapping and the exit status.
  const std::vector<std::string> lines = ImportReportLines(result, input_, db_, opened.layout, request.mode);
  if (result.status != ImportStatus::kImported) {
    // Every line whole, however long: the terminal wraps them.
    console_.SetLineWrap(true);
    for (const std::string& line : lines) console_.WriteLine(line);
    return 1;
  }
  for (const std::string& line : lines) console_.WriteLine(line);
  return 0;
}

}  // namespace

// Each call starts with a fresh object, so no answer carries over from an earlier run.
int KxImpor(LinePlatform& platform) { return Impor(platform).Run(); }

}  // namespace kx
