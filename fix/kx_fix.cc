#include "fix/kx_fix.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "common/access_code.h"
#include "common/chain_context.h"
#include "common/database_name.h"
#include "common/field_layout.h"
#include "common/header_file.h"
#include "common/numeric_value.h"
#include "common/record_file.h"
#include "common/scrambler.h"
#include "fix/repair_scan.h"
#include "platform/database_lock.h"
#include "platform/new_file.h"

namespace kx {

namespace {

// Code page 437: the double-line box and the light shade.
const char* const kTitleBox[] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA               KX-FIX              \xBA",
    "\xBA  Data file repair, index rebuild  \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

const char* const kInformation[] = {
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
    "\xB0" "     This program repairs damaged  " "\xB0",
    "\xB0" "  databases.  It removes back-     " "\xB0",
    "\xB0" "  slashes when found in the first  " "\xB0",
    "\xB0" "  byte of a record.  It puts a     " "\xB0",
    "\xB0" "  valid end-of-file back-slash at  " "\xB0",
    "\xB0" "  the end of the database.  It     " "\xB0",
    "\xB0" "  builds a new index.              " "\xB0",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class FixProgram {
 public:
  explicit FixProgram(LinePlatform& platform) : platform_(platform), console_(platform.console) {}
  ~FixProgram() { WipeString(access_code_); }

  int Run();

 private:
  void ShowTitle();
  bool AskDatabase();
  bool LockDatabase();
  bool ReadLayout();
  // The input ended at a question: the prompt's line is closed.
  bool EndOfInput() {
    console_.WriteLine("");
    return false;
  }
  // Ends the program on a failure the user is told about.
  int Stop(const std::string& message) {
    console_.WriteLine(message);
    return 1;
  }

  LinePlatform& platform_;
  LineConsole& console_;
  std::string db_;
  std::string access_code_;
  ScrambleKey key_;
  Layout layout_;
};

void FixProgram::ShowTitle() {
  console_.WriteLine("");
  console_.ClearScreen();
  console_.WriteLine("");
  for (const char* line : kTitleBox) console_.WriteLine(line);
  console_.SetLineWrap(false);
  console_.WriteLine("");
  console_.WriteLine("");
  for (const char* line : kInformation) console_.WriteLine(line);
  console_.WriteLine("");
}

// Asks for the drive and the database; false when the program cannot go on
// (the reason has been written).
bool FixProgram::AskDatabase() {
  std::string drive;
  console_.Write("Which drive has the Database:");
  if (!console_.ReadLine(&drive)) return EndOfInput();
  drive = Upper(drive);
  if (drive.empty()) {
    console_.WriteLine("No drive was named.");
    return false;
  }
  const char letter = drive[0];
  if (letter < 'A' || letter > 'H' || !platform_.drives.DriveReady(letter)) {
    console_.WriteLine(std::string("Drive ") + letter + ": is not ready.");
    return false;
  }
  std::string name;
  console_.Write("Enter the database name:");
  if (!console_.ReadLine(&name)) return EndOfInput();
  name = Upper(name.substr(0, name.find('.')));
  if (!IsValidBaseName(name)) {
    console_.WriteLine("A database name is 1 to 8 letters, digits or \"!\".");
    return false;
  }
  db_ = std::string(1, letter) + ":" + name;
  if (IsProtectedName(db_)) {
    access_code_ = EnterAccessCode(console_, "Access code:", 65);
    key_ = DeriveKey(access_code_);
  }
  return true;
}

// The repair rewrites the data and the index: nobody else may have the
// database open. A database without a header takes no lock; the header
// read says it is missing.
bool FixProgram::LockDatabase() {
  if (!platform_.drives.Exists(db_ + ".HDR")) return true;
  if (platform_.locks.Lock(platform_.drives, db_, LockMode::kExclusive)) return true;
  console_.Beep();
  console_.WriteLine(InUseMessage(db_) + "; nothing was changed.");
  return false;
}

bool FixProgram::ReadLayout() {
  console_.WriteLine("");
  console_.WriteLine("Analyzing " + db_ + ".HDR...");
  HeaderReadResult header = ReadHeader(platform_.drives, db_, key_);
  switch (header.status) {
    case HeaderStatus::kOk:
      layout_ = MakeLayout(std::move(header.fields));
      return true;
    case HeaderStatus::kMissing:
      console_.WriteLine("There is no database " + db_ + " (" + db_ + ".HDR was not found).");
      return false;
    case HeaderStatus::kBadLength:
    case HeaderStatus::kWrongCode:
      console_.Beep();
      console_.WriteLine("Security code incorrect.");
      return false;
    case HeaderStatus::kNoFields:
      console_.WriteLine(db_ + ".HDR holds no fields.");
      return false;
    case HeaderStatus::kUnreadable:
      console_.WriteLine(header.problem);
      return false;
    case HeaderStatus::kTooManyFields:
      console_.WriteLine(db_ + ".HDR holds more than" + NumberText(kMaxFields) + " fields.");
      return false;
  }
  return false;
}

int FixProgram::Run() {
  ShowTitle();
  if (!AskDatabase() || !LockDatabase() || !ReadLayout()) return 1;

  console_.WriteLine("");
  console_.WriteLine("Scanning " + db_ + ".DTA...");
  RecordFile data;
  data.Open(platform_.drives, db_, ".DTA", static_cast<size_t>(layout_.record_size()), key_);
  const RepairPlan plan = PlanRepair(data, key_);
  if (plan.records > kMaxRecords || plan.physical_records >= INT_MAX) {
    return Stop("The data holds more than" + NumberText(kMaxRecords) +
                " records, more than an index can number. Nothing was changed.");
  }

  for (int r : plan.repairs) {
    std::string record = data.Read(r);
    record[0] = kRepairMark;
    data.Write(r, record);
    console_.WriteLine("   Fixed a record at #" + NumberText(r));
  }
  if (!plan.proper_end) {
    if (plan.repairs.empty()) console_.WriteLine("No fixes were necessary");
    const int end = static_cast<int>(plan.end_record != 0 ? plan.end_record : plan.physical_records + 1);
    data.Write(end, ProperEndMarker(static_cast<size_t>(layout_.record_size())));
    console_.WriteLine("Endfile written at #" + NumberText(end));
  }
  if (!plan.repairs.empty()) {
    console_.WriteLine("");
    console_.WriteLine("The repaired records now have an '@' as");
    console_.WriteLine("    their first character.");
  }
  // The repairs and the end marker are on the device before the index that
  // relies on them replaces the old one.
  data.Reopen();

  console_.WriteLine("");
  console_.WriteLine("Building new index...");
  const size_t entry_size = static_cast<size_t>(layout_.entry_size);
  std::string index;
  std::string entry(entry_size, ' ');
  int p = 1;
  for (; p <= kMaxRecords + 1; ++p) {
    const std::string record = data.Read(p);
    WriteIndexEntry(layout_, record.data(), p, entry.data());
    std::string stored = entry;
    Scramble(stored, static_cast<uint16_t>(p), key_);
    index += stored;
    // That entry begins with "\" too: it ends the index.
    if (record[0] == '\\') break;
  }
  data.Close();
  NewFile new_index;
  new_index.Create(platform_.drives.Resolve(FileSpec(db_, ".INX")));
  new_index.Append(index);
  new_index.Commit();

  console_.WriteLine(NumberText(p - 1) + " index records created.");
  console_.WriteLine("");
  console_.WriteLine("Index created successfully.");
  console_.WriteLine("It is in 'physical' sequence,");
  console_.WriteLine("not in any 'logical' sequence.");
  console_.WriteLine("");
  return 0;
}

}  // namespace

int KxFix(LinePlatform& platform) {
  FixProgram program(platform);
  return program.Run();
}

}  // namespace kx
