#include "util/util_session.h"

#include <algorithm>
#include <vector>

#include "common/database/access_code.h"
#include "common/database/database_name.h"
#include "common/database/open_database.h"
#include "common/shell/screen.h"
#include "platform/files/file_error.h"
#include "util/record_batch.h"

namespace kx {

namespace {

// The width of one entry of a drive listing ("CLIENTS .HDR"), which decides
// how many fit on a row, and the distance between entries.
constexpr int kEntryWidth = 12;
constexpr int kEntrySpacing = 14;
constexpr int kFirstListRow = 6;
constexpr int kLastListRow = 23;

InputStyle UtilInputStyle() {
  InputStyle style;
  style.pause_text = " Press (ENTER):";
  return style;
}

}  // namespace

UtilSession::UtilSession(Platform& p, ChainContext& context)
    : platform(p),
      console(p.console),
      drives(p.drives),
      ctx(context),
      input(p.console, context.pending_keys, context.smart_keys) {
  input.style = UtilInputStyle();
}

UtilSession::~UtilSession() { WipeString(typed_code_); }

void UtilSession::Title(std::string_view title) {
  ClearScreen(console);
  WriteAt(console, 2, centre - static_cast<int>(title.size()) / 2, title);
  console.NewLine();
  console.NewLine();
}

std::optional<char> UtilSession::AskDriveWithListing(std::string_view prompt) {
  const char drive = input.AskDrive(prompt);
  ClearScreen(console);
  console.Locate(5, 1);
  console.NewLine();
  std::vector<std::string> names;
  try {
    names = drives.List(drive, "HDR");
  } catch (const FileError&) {
    // A drive that cannot be read holds no database.
  }
  if (names.empty()) {
    Fail(std::string("Database not on drive ") + drive);
    return std::nullopt;
  }
  // The names as a drive listing places them, without their extension.
  const int per_row = (width - kEntryWidth) / kEntrySpacing + 1;
  for (size_t i = 0; i < names.size(); ++i) {
    const int row = kFirstListRow + static_cast<int>(i) / per_row;
    if (row > kLastListRow) break;  // the prompt rows stay free
    const int col = static_cast<int>(i) % per_row * kEntrySpacing + 1;
    WriteAt(console, row, col, names[i]);
  }
  return drive;
}

std::string UtilSession::AskName(std::string_view prompt) {
  return input.Ask(InputRequest{.prompt = std::string(prompt), .allowed = "AZaz09!!", .max = 8, .upper = true});
}

void UtilSession::Fail(std::string_view message) {
  console.Beep();
  input.Message(message);
}

void UtilSession::WriteLine(std::string_view text) {
  // Blanked to the end of the row (short of the last cell, which would
  // scroll): what an earlier line left there must not show behind it.
  std::string line(text);
  const size_t room = static_cast<size_t>(std::max(width - console.cursor_col(), 0));
  if (line.size() < room) line.resize(room, ' ');
  console.Write(line);
  console.NewLine();
}

void UtilSession::AskAccessCode(std::string_view db) {
  WipeString(typed_code_);
  key = ScrambleKey{};
  if (!IsProtectedName(db)) return;
  typed_code_ = EnterAccessCode(console, "Access code:", 65);
  key = DeriveKey(typed_code_);
}

OpenedDatabase UtilSession::Open(LockScope& locks, std::string_view db, LockMode mode, bool ask_code) {
  locks.Adopt(db);
  return OpenDatabase(drives, platform.locks, db, mode, [&] {
    if (ask_code) AskAccessCode(db);
    return key;
  });
}

bool UtilSession::Refused(const OpenedDatabase& opened) {
  switch (opened.refusal) {
    case OpenRefusal::kNone: return false;
    case OpenRefusal::kInUse:
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly: Fail(RefusalMessage(opened)); break;
    case OpenRefusal::kMissing:
    case OpenRefusal::kWrongCode:
    case OpenRefusal::kDamaged: Fail("Incorrect access code."); break;
  }
  return true;
}

bool UtilSession::Claim(LockScope& locks, std::string_view db) {
  locks.Adopt(db);
  const OpenedDatabase claimed = ClaimDatabase(drives, platform.locks, db);
  if (claimed.ok()) return true;
  Fail(RefusalMessage(claimed));
  return false;
}

void UtilSession::SetBatchSize(size_t record_size) {
  if (batch_size <= 1) batch_size = ComputeBatchSize(platform.memory_budget, record_size);
}

}  // namespace kx
