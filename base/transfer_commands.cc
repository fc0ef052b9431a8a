// The commands that lead out of the main program: LIS and SOR hand over to
// the report and sort programs, EXP shows the utilities menu that hands over
// to the utilities or export program, and END quits, changes file or
// resumes. The smart keys are saved before the program is left.
#include "base/commands.h"
#include "common/shell/program.h"
#include "common/shell/screen.h"
#include "common/database/smart_key_file.h"

namespace kx {

namespace {

// Hands over to `target` with the chain context. `choice`, when not empty,
// is put in front of the database string to tell the utilities program what
// to do; it is added only after the smart keys are saved under the plain
// database string.
void Transfer(BaseSession& s, const std::string& target, const std::string& choice = "") {
  s.SyncContext();
  ClearScreen(s.console);
  WriteAt(s.console, 12, s.width() / 2 - 15, "Transferring to " + target + "...");
  SaveSmartKeys(s);
  s.CloseFiles();
  s.ctx.database = choice + s.ctx.database;
  s.exit = ProgramExit{.target = target};
}

}  // namespace

void SaveSmartKeys(BaseSession& s) {
  if (!s.smart_keys_changed) return;
  WriteSmartKeys(s.platform.drives, s.ctx.database, s.ctx.smart_keys);
  s.smart_keys_changed = false;
}

void ListCommand(BaseSession& s) { Transfer(s, kPrintProgram); }

void SortCommand(BaseSession& s) { Transfer(s, kSortProgram); }

void UtilitiesCommand(BaseSession& s) {
  Console& con = s.console;
  ClearScreen(con);
  const int col = s.width() / 2 - 16;
  WriteAt(con, 2, col, "DATABASE UTILITIES");
  static const char* const kChoices[] = {
      "1. Copy (backup a database)", "2. Rename a database", "3. Delete a database",
      "4. Export a database",        "5. Merge 2 databases", "6. Return to KX-Base program"};
  for (int i = 0; i < 6; ++i) WriteAt(con, 5 + 2 * i, col, kChoices[i]);

  const std::string choice =
      s.input.Ask(InputRequest{.prompt = "Select a number:", .allowed = "16", .min = 1, .max = 1});
  if (choice == "4") {
    Transfer(s, kExportProgram);
  } else if (choice == "1" || choice == "2" || choice == "3" || choice == "5") {
    Transfer(s, kUtilProgram, choice);
  }
  // 6: back to the command menu.
}

void EndCommand(BaseSession& s) {
  const std::string answer = s.input.Ask(InputRequest{
      .prompt = "Quit,Change file,or Resume?(Q,C,R):", .allowed = "QQqqCCccRRrr", .min = 1, .max = 1, .upper = true});
  if (answer == "R") return;
  SaveSmartKeys(s);
  if (answer == "Q") {
    s.CloseFiles();
    ClearScreen(s.console);
    s.exit = ProgramExit{};
  } else {
    // The spine closes the files, empties the state and the chain context
    // and starts over as from the operating system.
    s.restart = true;
  }
}

}  // namespace kx
