/*
 * Runs the loops that display, modify and delete records: each asks for a record, loads it into
 * the session's record buffer and acts on it, until the selection is answered empty. The answer
 * becomes an index position, and the index entry there gives the data record number; the two
 * numbers are distinct. The buffer and the current position are shared session state, so a record
 * must be selected and loaded before it is shown or edited.
 */
#include "base/record_commands.h"

#include <algorithm>
#include <cmath>

#include "base/commands.h"
#include "base/field_entry.h"
#include "base/record_form.h"
#include "base/record_search.h"
#include "base/record_store.h"
#include "common/database/numeric_value.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"

namespace kx {

namespace {

constexpr std::string_view kSelectionHelp = "KEY, or #n,*,+,-,\\            ";
constexpr std::string_view kAbortHelp = "Press [Esc] to abort.                  ";

// The position a "#n" answer names, 0 when it names none.
int NumberedPosition(std::string_view digits) {
  double value = NumericValue(digits);
  // The range is checked before the cast, so the value always fits an int; a fraction such as 2.5
  // names no record and gives 0.
  if (value < 1 || value > kMaxRecords || value != std::floor(value)) return 0;
  return static_cast<int>(value);
}

}  // namespace

void NotFound(BaseSession& s, std::string_view what) {
  const int room = s.width() - 2 - static_cast<int>(s.input.style.pause_text.size());
  s.input.Message(FitLine(what, " not found.", room));
}

std::string FitLine(std::string_view text, std::string_view tail, int room) {
  // Only the text is cut, never the tail: with room 20, " not found." takes 11 columns and leaves
  // 9 for the text.
  int keep = std::max(0, room - static_cast<int>(tail.size()));
  return std::string(text.substr(0, static_cast<size_t>(keep))) + std::string(tail);
}

int AskSelection(BaseSession& s) {
  Console& con = s.console;
  const int key_length = s.layout.fields[0].length;
  for (;;) {
    WriteAt(con, 24, 1, kSelectionHelp);
    // At least 5 characters are allowed, so that with a key field of length 2 an answer like
    // "#1234" can still be typed.
    std::string answer =
        s.input.Ask(InputRequest{.prompt = "", .allowed = std::string(kAnyCharacter), .max = std::max(key_length, 5)});
    if (answer.empty()) return 0;

    const int n = s.record_count;
    int position = 0;
    std::string shown = answer;
    if (answer == "+") {
      position = s.current_position + 1;
    } else if (answer == "-") {
      position = s.current_position - 1;
    } else if (answer == "*") {
      position = s.current_position;
    } else if (answer == "\\") {
      position = n;
    } else if (answer[0] == '#') {
      position = NumberedPosition(std::string_view(answer).substr(1));
    } else {
      WriteAt(con, 24, 1, kAbortHelp);
      WriteAt(con, 25, 1, FitLine("Locating " + std::string(ShownName(s.layout.fields[0].name)) + "=" + answer, "", s.width() - 1));
      KeySearchResult found = KeySearch(s, answer);
      // An abandoned search asks again without the not-found message.
      if (found.escaped) continue;
      position = found.position;
      shown = UpperCase(answer);
    }
    // Catches "+" past the last record, "-" before the first, a bad "#n" and every choice in an
    // empty database; the current position then stays unchanged.
    if (position < 1 || position > n) {
      NotFound(s, shown);
      continue;
    }
    s.current_position = position;
    return position;
  }
}

int LoadRecord(BaseSession& s, int position) {
  int r = EntryRecordNumber(s.ReadEntry(position));
  s.record_buffer = SplitRecord(s.layout, s.ReadRecord(r));
  return r;
}

void ShowBuffer(BaseSession& s, int position) {
  ClearScreen(s.console);
  WriteAt(s.console, 1, 1, "RECORD #" + InlineNumber(position));
  ShowForm(s, s.record_buffer);
}

// Edits only the buffer; storing it is left to the caller.
void ModifyScreen(BaseSession& s) {
  Console& con = s.console;
  ClearScreen(con);
  WriteAt(con, 1, 1, "MODIFYING #" + InlineNumber(s.current_position));
  ShowForm(s, s.record_buffer);
  for (;;) {
    WriteAt(con, 24, 1, "Field to Modify, or [enter]");
    std::string name = s.input.AskFieldName("");
    if (name.empty()) return;
    int field = LookupField(s, name);
    // Fields count from 1, so 0 means no match and the question is repeated.
    if (field == 0) continue;
    WriteAt(con, 24, 1, std::string(45, ' '));
    WriteAt(con, 25, 1, FitLine("Old Value:" + s.record_buffer[static_cast<size_t>(field - 1)], "", s.width() - 1));
    con.Locate(FormRow(field), ValueColumn(field));
    EnterField(s, field);
    ShowForm(s, s.record_buffer);
  }
}

void DisplayCommand(BaseSession& s) {
  while (int p = AskSelection(s)) {
    LoadRecord(s, p);
    ShowBuffer(s, p);
  }
}

void ModifyCommand(BaseSession& s) {
  while (int p = AskSelection(s)) {
    int r = LoadRecord(s, p);
    // A key starting with "/" marks a deleted record; refusing it ends the whole command.
    if (s.record_buffer[0][0] == '/') {
      s.console.Beep();
      s.input.Message("NO. It's Deleted.");
      return;
    }
    ModifyScreen(s);
    WriteAt(s.console, 1, 20, "Updated. ");
    StoreRecord(s, r, p);
  }
}

void DeleteCommand(BaseSession& s) {
  while (int p = AskSelection(s)) {
    LoadRecord(s, p);
    ShowBuffer(s, p);
    std::string answer = s.input.AskWithPause("Type 'DELETE', or", "DEdeLLllTTtt", 6, true);
    // Any other answer leaves the record alone and returns to the selection.
    if (answer != "DELETE") continue;
    DeleteRecord(s, p);
    WriteAt(s.console, 1, 20, "Deleted.");
  }
}

}  // namespace kx
