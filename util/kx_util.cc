#include "util/kx_util.h"

#include <cstdlib>

#include "common/screen.h"
#include "util/commands.h"
#include "util/util_session.h"

namespace kx {

namespace {

enum class Choice { kNone = 0, kCopy = 1, kRename = 2, kDelete = 3, kExport = 4, kMerge = 5, kBase = 6, kQuit = 7 };

void StartScreen(UtilSession& s) {
  ChainContext& ctx = s.ctx;
  ctx.record_length = static_cast<int16_t>(std::abs(static_cast<int>(ctx.record_length)));
  // Started by a person there is no context: 80 columns, 7 on 0.
  if (ctx.screen_width != 40 && ctx.screen_width != 80) {
    ctx.screen_width = 80;
    ctx.foreground = 7;
    ctx.background = 0;
  }
  s.width = ctx.screen_width;
  s.centre = s.width / 2;
  s.console.SetMode(s.width);
  SetColours(s.console, ctx.foreground, ctx.background);
  ClearScreen(s.console);
}

// The choice digit the main program put in front of the database string.
Choice TakeChoice(ChainContext& ctx) {
  if (ctx.database.empty()) return Choice::kNone;
  const char digit = ctx.database[0];
  ctx.database.erase(0, 1);
  if (digit < '1' || digit > '5') return Choice::kNone;
  return static_cast<Choice>(digit - '0');
}

Choice ShowMenu(UtilSession& s) {
  ClearScreen(s.console);
  static const char* const kLines[] = {"1. Copy (backup) a database",  "2. Rename a database",
                                       "3. Delete a database",         "4. Export a database",
                                       "5. Merge 2 similar databases", "6. Return to KX-Base program",
                                       "7. Quit processing"};
  for (int i = 0; i < 7; ++i) WriteAt(s.console, 5 + 2 * i, s.centre - 15, kLines[i]);
  const std::string answer = s.input.Ask(InputRequest{"Select a number:", "17", 101});
  return static_cast<Choice>(answer[0] - '0');
}

ProgramExit ToExport(UtilSession& s) {
  ClearScreen(s.console);
  WriteAt(s.console, 12, s.centre - 13, "Transferring to KX-Expor...");
  return ProgramExit{.target = "KX-EXPOR", .pass_context = false};
}

ProgramExit ToBase(UtilSession& s) {
  ClearScreen(s.console);
  s.ctx.record_length = -1;
  WriteAt(s.console, 12, s.centre - 13, "Transferring to KX-Base ...");
  return ProgramExit{.target = "KX-BASE"};
}

}  // namespace

ProgramExit RunKxUtil(Platform& platform, ChainContext& context) {
  UtilSession s(platform, context);
  StartScreen(s);
  Choice choice = TakeChoice(context);
  for (;;) {
    try {
      switch (choice) {
        case Choice::kCopy: CopyCommand(s); break;
        case Choice::kRename: RenameCommand(s); break;
        case Choice::kDelete: DeleteCommand(s); break;
        case Choice::kMerge: MergeCommand(s); break;
        case Choice::kExport: return ToExport(s);
        case Choice::kBase: return ToBase(s);
        case Choice::kQuit:
          if (s.input.AskYesNo("Do you want to Quit? (Y,N):") == 'Y') {
            ClearScreen(s.console);
            return ProgramExit{};
          }
          break;
        case Choice::kNone: break;
      }
    } catch (const EscapePressed&) {
      // Escape leads back to the menu; a utility's open files were closed as
      // its scope was left.
    }
    try {
      choice = ShowMenu(s);
    } catch (const EscapePressed&) {
      choice = Choice::kNone;
    }
  }
}

}  // namespace kx
