#include "sort/kx_sort.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console_input.h"
#include "common/database_name.h"
#include "common/field_layout.h"
#include "common/form_position.h"
#include "common/header_file.h"
#include "common/numeric_value.h"
#include "common/scrambler.h"
#include "common/screen.h"
#include "platform/database_lock.h"
#include "platform/file_error.h"
#include "platform/live_temp_files.h"
#include "platform/mapped_file.h"
#include "sort/index_writer.h"
#include "sort/key_store.h"
#include "sort/shell_sort.h"
#include "sort/sort_field.h"
#include "sort/sort_key.h"

namespace kx {

namespace {

constexpr char kWorkFileName[] = ":SORTWORK.$$$";
constexpr char kProgramName[] = "KX-SORT";

InputStyle SortInputStyle() {
  InputStyle style;
  style.pause_text = " Press (ENTER):";
  style.prompt_clear_width = 39;
  style.underscore_field = true;
  style.blank_rest_on_enter = false;
  style.function_keys_beep = true;
  return style;
}

class SortProgram {
 public:
  SortProgram(Platform& platform, ChainContext& context)
      : platform_(platform),
        console_(platform.console),
        ctx_(context),
        input_(platform.console, context.pending_keys, context.smart_keys) {
    input_.style = SortInputStyle();
  }

  ProgramExit Run();

 private:
  enum class Start { kReady, kNoDatabase, kRefused };

  Start StartUp();
  bool TakeLayoutFromContext();
  void ListFields();
  std::vector<SortField> AskSortFields();
  void SortRun();
  void SortRecords(const std::vector<SortField>& fields);
  bool OpenWorkFile(char drive, int key_length);
  void CloseWorkFile();
  void ShowCapacity(int capacity);
  void ReportFailure(const FileError& error);
  void CleanUp();
  ProgramExit Restart();
  ProgramExit HandOver();

  Platform& platform_;
  Console& console_;
  ChainContext& ctx_;
  ConsoleInput input_;
  Layout layout_;
  ScrambleKey key_;
  int centre_ = 40;
  // Set by the first non-empty sort field answer: Escape then restarts the
  // program instead of abandoning the run.
  bool escape_restarts_ = false;
  MappedFile data_;
  MappedFile work_;
  std::string work_file_;  // the work file of this run, once created
  int work_slot_ = -1;     // its note for removal on a signal
};

ProgramExit SortProgram::Run() {
  Start start = StartUp();
  if (start == Start::kNoDatabase) return ProgramExit{};
  if (start == Start::kReady) {
    try {
      SortRun();
    } catch (const EscapePressed&) {
      if (escape_restarts_) return Restart();
      CleanUp();
    }
  }
  return HandOver();
}

bool SortProgram::TakeLayoutFromContext() {
  const int count = ctx_.field_count;
  if (!IsValidDatabaseString(ctx_.database) || count < 1 || count > kMaxFields) return false;
  std::vector<FieldDef> fields;
  for (int i = 1; i <= count; ++i) {
    const int length = ctx_.field_lengths[static_cast<size_t>(i)];
    if (length < 1 || length > kMaxFieldLength) return false;
    fields.push_back(FieldDef{ctx_.field_names[static_cast<size_t>(i)], length});
  }
  layout_ = MakeLayout(std::move(fields));
  // The record length and entry size must agree with the fields, or records
  // would be cut in the wrong places and the index written with the wrong size.
  return std::abs(static_cast<int>(ctx_.record_length)) == layout_.record_length &&
         ctx_.entry_size == layout_.entry_size;
}

SortProgram::Start SortProgram::StartUp() {
  const int width = ctx_.screen_width == 40 ? 40 : 80;
  console_.SetMode(width);
  centre_ = width / 2;
  if (!TakeLayoutFromContext()) {
    // Started without a database (from the system, or with a damaged
    // context): nothing to sort.
    try {
      input_.Message("No database to sort.");
    } catch (const EscapePressed&) {
    }
    return Start::kNoDatabase;
  }
  ctx_.record_length = static_cast<int16_t>(layout_.record_length);
  if (IsProtectedName(ctx_.database)) key_ = DeriveKey(ctx_.access_code);
  SetColours(console_, ctx_.foreground, ctx_.background);
  ClearScreen(console_);
  // The sort rewrites the index: nobody else may have the database open.
  if (!platform_.locks.Lock(platform_.drives, ctx_.database, LockMode::kExclusive)) {
    console_.Beep();
    try {
      input_.Message(InUseMessage(ctx_.database));
    } catch (const EscapePressed&) {
    }
    return Start::kRefused;
  }
  // A key that does not read the header back would read every record as
  // garbage and write a garbage index; nothing is written then.
  if (IsProtectedName(ctx_.database) && !AccessCodeFits(platform_.drives, ctx_.database, key_)) {
    console_.Beep();
    try {
      input_.Message("Incorrect access code.");
    } catch (const EscapePressed&) {
    }
    return Start::kRefused;
  }
  ListFields();
  return Start::kReady;
}

void SortProgram::ListFields() {
  ClearScreen(console_);
  for (int i = 1; i <= layout_.field_count(); ++i) {
    WriteAt(console_, FormRow(i), LabelColumn(i), ShownName(layout_.fields[static_cast<size_t>(i - 1)].name));
  }
}

std::vector<SortField> SortProgram::AskSortFields() {
  std::vector<SortField> fields;
  int n = 1;
  while (n <= kMaxSortFields) {
    std::string answer =
        input_.Ask(InputRequest{"SORT FIELD #" + NumberText(n) + ":", std::string(kAnyCharacter), 18, false});
    if (answer.empty()) break;
    escape_restarts_ = true;
    SortFieldAnswer parsed = ParseSortFieldAnswer(answer);
    int field = -1;
    if (parsed.valid) {
      field = FindField(layout_.fields, parsed.name);
    } else {
      console_.Beep();
    }
    if (field < 0) {
      console_.Beep();
      input_.Message("NOT FOUND.");
      continue;
    }
    char order = input_.Ask(InputRequest{"Ascending or Descending(A or D):", "AAaaDDdd", 101, true})[0];
    fields.push_back(MakeSortField(layout_, field, parsed, order == 'A'));
    const int f = field + 1;
    std::string mark(1, static_cast<char>(kFieldMarker));
    mark.append(NumberText(n)).append(1, ' ').append(1, order);
    WriteAt(console_, FormRow(f), LabelColumn(f) + 18, mark);
    ++n;
  }
  return fields;
}

void SortProgram::SortRun() {
  for (;;) {
    std::vector<SortField> fields = AskSortFields();
    const int key_length = KeyLength(fields);
    try {
      for (;;) {
        char drive = input_.Ask(InputRequest{"Which Drive for my work area (A-F): ", "AFaf", 101, true})[0];
        if (OpenWorkFile(drive, key_length)) break;
        // Another sort is using that drive's work file right now.
        console_.Beep();
        input_.Message(std::string("Work area on ") + drive + ": is in use by another sort.");
      }
      // No field chosen: the work file stays open and the questions start
      // again at sort field 1, with a fresh key length.
      if (fields.empty()) continue;
      SortRecords(fields);
      return;
    } catch (const FileError& error) {
      CleanUp();
      ReportFailure(error);
      return;
    }
  }
}

bool SortProgram::OpenWorkFile(char drive, int key_length) {
  const std::string work_file = std::string(1, drive) + kWorkFileName;
  // One work file at a time: one made on another drive in an earlier pass
  // goes before the new one is made (removed while still held).
  if (!work_file_.empty() && work_file_ != work_file) {
    const std::string old = work_file_;
    try {
      platform_.drives.Remove(old);
    } catch (const FileError&) {
      CloseWorkFile();
      throw;
    }
  }
  CloseWorkFile();
  std::filesystem::path path = platform_.drives.Resolve(work_file);
  if (!work_.Open(path, static_cast<size_t>(key_length))) return false;
  work_file_ = work_file;
  work_slot_ = NoteLiveTempFile(path);
  return true;
}

void SortProgram::CloseWorkFile() {
  ForgetLiveTempFile(work_slot_);
  work_slot_ = -1;
  work_.Close();
  work_file_.clear();
}

void SortProgram::ShowCapacity(int capacity) {
  WriteAt(console_, 13, centre_ - 15, "I can hold" + NumberText(std::max(capacity, 0)) + " in RAM memory.");
}

void SortProgram::SortRecords(const std::vector<SortField>& fields) {
  const int key_length = KeyLength(fields);
  const StorePlan plan = PlanKeyStore(platform_.free_memory, key_length);
  data_.OpenReadOnly(platform_.drives.Resolve(FileSpec(ctx_.database, ".DTA")),
                     static_cast<size_t>(layout_.record_size()), kMaxRecords);
  KeyStore store(plan, work_, /*mask_work_file=*/key_.active);

  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 10, "Extracting sort keys");
  ShowCapacity(plan.capacity());
  // Each step starts with its status on the terminal: the extraction writes
  // nothing more until it ends.
  console_.Show();
  const size_t record_size = static_cast<size_t>(layout_.record_size());
  std::vector<char> record(record_size);
  std::vector<char> key(static_cast<size_t>(key_length));
  int n = -1;
  for (int r = 1; r <= kMaxRecords; ++r) {
    // The end of the file ends the data too: a newly defined database has an
    // empty data file, and a damaged one may have lost its end marker.
    if (r > data_.mapped_records()) {
      n = r - 1;
      break;
    }
    data_.Read(r, record.data());
    Unscramble(record.data(), record_size, static_cast<uint16_t>(r), key_);
    if (record[0] == '\\') {
      n = r - 1;
      break;
    }
    if (r == kMaxRecords) break;
    BuildKey(std::string_view(record.data(), record_size - 1), fields, r, key.data());
    store.Store(r, key.data());
  }
  if (n < 0) {
    // The old index and the record count stay as they are.
    input_.Message("Too Many Records.");
    CleanUp();
    return;
  }
  ctx_.record_count = static_cast<int16_t>(n);

  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 10, "Sorting" + NumberText(n) + " Records");
  ShowCapacity(plan.capacity());
  console_.Show();
  ShellSort(store, n, [&](int level) { WriteAt(console_, 11, centre_, NumberText(level) + " "); });
  WriteAt(console_, 11, centre_ + 1, " ");

  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 7, "BUILDING INDEX");
  ShowCapacity(plan.capacity());
  console_.Show();
  std::string index = BuildSortedIndex(store, n, data_, layout_, key_, [&](int slot) {
    WriteAt(console_, 11, centre_ - 6, NumberText(slot) + " :" + NumberText(n) + " ");
  });
  // Written beside the old index and moved over it only when complete.
  platform_.drives.WriteFileAtomic(FileSpec(ctx_.database, ".INX"), index);
  // The index is written, so a work file that cannot be removed is no
  // failure of the sort; the user is told it is still on the drive.
  const std::string work_file = work_file_;
  data_.Close();
  std::string left;
  try {
    platform_.drives.Remove(work_file);
  } catch (const FileError& error) {
    left = error.what();
  }
  CloseWorkFile();
  if (!left.empty()) {
    console_.Beep();
    input_.Message(left + " - " + work_file + " not removed.");
  }
}

void SortProgram::ReportFailure(const FileError& error) {
  console_.Beep();
  WriteAt(console_, 24, 1, std::string(static_cast<size_t>(console_.width() - 1), ' '));
  WriteAt(console_, 24, 1, std::string(error.what()) + " - not sorted.");
  input_.Message("Old index kept.");
}

void SortProgram::CleanUp() {
  data_.Close();
  if (!work_file_.empty()) {
    try {
      platform_.drives.Remove(work_file_);
    } catch (const FileError&) {
      // A drive that went away takes its work file with it.
    }
  }
  CloseWorkFile();
}

ProgramExit SortProgram::Restart() {
  // The work file is left for the next complete run, which reuses it.
  data_.Close();
  CloseWorkFile();
  return ProgramExit{.target = kProgramName};
}

ProgramExit SortProgram::HandOver() {
  for (;;) {
    try {
      ClearScreen(console_);
      char choice =
          input_.Ask(InputRequest{"(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:", "FFffLLllQQqq", 101, true})[0];
      if (choice == 'Q') return ProgramExit{};
      const std::string target = choice == 'F' ? "KX-BASE" : "KX-PRINT";
      ctx_.record_length = static_cast<int16_t>(-std::abs(static_cast<int>(ctx_.record_length)));
      WriteAt(console_, 13, centre_ - 13, "Transferring to " + target + "...");
      return ProgramExit{.target = target};
    } catch (const EscapePressed&) {
      if (escape_restarts_) return Restart();
      CleanUp();
    }
  }
}

}  // namespace

ProgramExit RunKxSort(Platform& platform, ChainContext& context) {
  SortProgram program(platform, context);
  return program.Run();
}

}  // namespace kx
