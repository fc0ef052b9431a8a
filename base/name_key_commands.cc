// NAM renames fields and writes the header when it is left with Enter; KEY
// edits the ten smart keys, which reach their file at the next transfer,
// quit or change of file.
#include "base/commands.h"
#include "base/record_form.h"
#include "common/database/database_name.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/shell/screen.h"
#include "common/database/smart_key_file.h"

namespace kx {

namespace {

// Codes 32 to 255 except the quotation mark, which the smart-key file could
// not hold (it would end the key's quoted item and shift the keys after it).
constexpr std::string_view kSmartKeyCharacters = " !#\xFF";

// Puts text on one row from `col` on, cut at the row's end; characters are
// placed as they are (a control code in a key read from a file neither beeps
// nor moves the cursor).
void ShowOnRow(Console& con, int row, int col, std::string_view text) {
  for (unsigned char c : text) {
    if (col > con.width()) break;
    con.PutCell(row, col++, c, con.attr());
  }
}

}  // namespace

void NamesCommand(BaseSession& s) {
  Console& con = s.console;
  bool clear = true;
  for (;;) {
    if (clear) {
      ClearScreen(con);
      ShowFieldLengths(s);
    }
    clear = false;
    std::string which = s.input.AskFieldName("Which name to change:");
    if (which.empty()) {
      WriteHeader(s.platform.drives, s.ctx.database, s.layout.fields, s.key);
      return;
    }
    int field = LookupField(s, which);
    if (field == 0) {
      con.Beep();
      continue;
    }
    std::string name = s.input.AskFieldName("ENTER THE NEW NAME:");
    if (name.empty()) {
      ShowFieldLengths(s);
      continue;
    }
    // In use at once: numeric entry, automatic fields and the names handed
    // to the other programs all follow the new name.
    s.layout.fields[static_cast<size_t>(field - 1)].name = name;
    s.ctx.field_names[static_cast<size_t>(field)] = name;
    clear = true;
  }
}

void KeysCommand(BaseSession& s) {
  Console& con = s.console;
  for (;;) {
    ClearScreen(con);
    for (int k = 0; k < 10; ++k) {
      std::string line = InlineNumber(k) + s.ctx.smart_keys[static_cast<size_t>(k)];
      ShowOnRow(con, k + 1, 1, line);
    }
    std::string answer = s.input.AskWithPause("Which Key (0-9):, or", "09", 1);
    if (answer.empty()) return;
    std::string& key = s.ctx.smart_keys[static_cast<size_t>(answer[0] - '0')];

    WriteAt(con, 24, 1, "New Value for (Alt)" + answer);
    ShowOnRow(con, kScreenRows, 1, key);
    con.Locate(kScreenRows, 1);
    key =
        s.input.InPlace(InputRequest{.prompt = "", .allowed = std::string(kSmartKeyCharacters), .max = s.width() - 5});
    s.smart_keys_changed = true;
  }
}

}  // namespace kx
