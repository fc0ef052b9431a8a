#include "base/commands.h"
#include "base/field_entry.h"
#include "base/record_commands.h"
#include "base/record_form.h"
#include "base/record_store.h"
#include "common/database/numeric_value.h"
#include "common/shell/screen.h"

namespace kx {

namespace {

// Asks whether the entered record is right; N leads through the modify
// screen and asks again, Y or X (stop asking from now on) accepts it. A
// record in which no field reads a key (every field filled automatically) is
// always confirmed: otherwise, once asking has stopped, nothing would ever
// read a key again and records would be added until the database is full.
void Confirm(BaseSession& s, int position, bool any_key_read) {
  Console& con = s.console;
  for (;;) {
    if (s.stop_asking && any_key_read) return;
    // The note follows the last field's entry. After the modify screen the
    // cursor stands on the prompt line; the note then takes the instruction
    // row above it instead of scrolling the screen.
    if (con.cursor_row() >= 24) {
      WriteAt(con, 24, 1, FitToLength("THIS DATA WAS ENTERED:", s.width() - 1));
    } else {
      con.Write("THIS DATA WAS ENTERED:");
      con.NewLine();
    }
    ShowForm(s, s.record_buffer);
    std::string answer = s.input.Ask(InputRequest{.prompt = "Is this OK? Y,N,or X(to stop asking)",
                                                  .allowed = "YYyyNNnnXXxx",
                                                  .min = 1,
                                                  .max = 1,
                                                  .upper = true});
    if (answer == "X") s.stop_asking = true;
    if (answer != "N") return;
    s.current_position = position;
    ModifyScreen(s);
  }
}

}  // namespace

void AddCommand(BaseSession& s) {
  Console& con = s.console;
  s.record_buffer.resize(static_cast<size_t>(s.field_count()));
  for (;;) {
    ClearScreen(con);
    std::optional<RecordSlot> slot = ChooseSlot(s);
    if (!slot) {
      s.input.Message("The database is full: it holds 9999 records.");
      return;
    }
    WriteAt(con, 1, 1, "ADDING AT #" + InlineNumber(slot->position));
    bool any_key_read = false;
    for (int i = 1; i <= s.field_count(); ++i) {
      const std::string& name = s.layout.fields[static_cast<size_t>(i - 1)].name;
      WriteAt(con, FormRow(i), LabelColumn(i), ShownName(name));
      con.Locate(FormRow(i), ValueColumn(i));
      any_key_read = any_key_read || !AutomaticValue(name, DateTime{});
      std::string answer = EnterField(s, i);
      if (i == 1 && answer.empty()) return;
    }
    Confirm(s, slot->position, any_key_read);
    StoreNewRecord(s, *slot);
  }
}

}  // namespace kx
