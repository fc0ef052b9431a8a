/*
 * Questions are answered by one loop, InPlace, which draws the field, takes key codes from NextKey
 * and edits the answer until Enter. Ask puts a prompt and the clearing of the prompt line around
 * that loop, and the standard questions only fill in a request for Ask. The pending string belongs
 * to the caller and is eaten from the front, so what one question leaves over answers the next.
 * Escape leaves by an exception, which skips the clearing that follows an answer.
 */
#include "common/shell/console_input.h"

#include <algorithm>

#include "common/shell/screen.h"
#include "common/database/text_items.h"

namespace kx {

namespace {
// Lies above every byte value, so a scan code plus 256 can't be mistaken for a character.
constexpr int kExtended = 256;
}  // namespace

bool ConsoleInput::Allowed(unsigned char c, std::string_view allowed) const {
  // "azAZ09!!" is read as four pairs, the last holding just "!". An empty string allows nothing.
  // The casts keep codes above 127 from comparing as negative numbers.
  for (size_t i = 0; i + 1 < allowed.size(); i += 2) {
    if (static_cast<unsigned char>(allowed[i]) <= c && c <= static_cast<unsigned char>(allowed[i + 1])) return true;
  }
  return false;
}

// Without underscores the cell keeps its character and only swaps colours, which is what lets the
// Right arrow pick up the old text.
void ConsoleInput::MarkCell() {
  int row = console_.cursor_row(), col = console_.cursor_col();
  if (style.underscore_field) {
    console_.PutCell(row, col, '_', normal_attr());
  } else {
    console_.PutCell(row, col, console_.CellAt(row, col).ch, field_attr());
  }
}

int ConsoleInput::NextKey() {
  if (!pending_.empty()) {
    // A slash in pending keystrokes always means Enter, so it can't be part of an answer given
    // that way; typed at the keyboard it is an ordinary character.
    unsigned char c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c == '/' ? kKeyEnter : c;
  }
  int k = console_.ReadKey();
  // A zero announces an extended key, whose scan code is the next read.
  if (k == 0) return kExtended + console_.ReadKey();
  return k;
}

std::string ConsoleInput::InPlace(const InputRequest& request) {
  const size_t minimum = static_cast<size_t>(std::max(request.min, 0));
  const size_t maximum = static_cast<size_t>(std::clamp(request.max, 0, 99));
  std::string answer;

  const int start_row = console_.cursor_row(), start_col = console_.cursor_col();
  for (size_t i = 0; i < maximum; ++i) {
    console_.Locate(start_row, start_col + static_cast<int>(i));
    MarkCell();
  }
  console_.Locate(start_row, start_col);

  for (;;) {
    int key = NextKey();
    if (key >= kExtended) {
      int scan = key - kExtended;
      if (scan == scan::kLeft) {
        // Left goes on to the backspace branch below.
        key = kKeyBackspace;
      } else if (scan >= scan::kAlt1 && scan <= scan::kAlt0) {
        int k = scan == scan::kAlt0 ? 0 : scan - scan::kAlt1 + 1;
        // Extended codes come only from the keyboard, which is read only once pending is empty, so
        // this assignment overwrites no waiting keystrokes.
        pending_ = smart_keys_[static_cast<size_t>(k)];
        continue;
      } else if (style.function_keys_beep) {
        console_.Beep();
        continue;
      } else if (scan >= scan::kF1 && scan <= scan::kF10) {
        if (function_words.size() >= 30) {
          // F3 takes three letters from offset 6 and F10 from offset 27, hence the test for 30.
          // The carriage return enters the word at once.
          pending_ = function_words.substr(static_cast<size_t>(scan - scan::kF1) * 3, 3) + "\r";
        } else {
          console_.Beep();
        }
        continue;
      } else if (scan == scan::kRight) {
        // The copied character must still pass the length and range tests below, as if typed.
        key = console_.CellAt(console_.cursor_row(), console_.cursor_col()).ch;
      } else {
        console_.Beep();
        continue;
      }
    }

    if (key == kKeyEscape) throw EscapePressed{};
    if (key == kKeyQuickLabel && code255_action) {
      code255_action();
      continue;
    }
    if (key >= 32) {
      unsigned char c = static_cast<unsigned char>(key);
      // A full field refuses further characters but keeps the answer.
      if (answer.size() < maximum && Allowed(c, request.allowed)) {
        answer.push_back(static_cast<char>(c));
        console_.Write(std::string_view(reinterpret_cast<const char*>(&c), 1));
      } else {
        console_.Beep();
      }
    } else if (key == kKeyBackspace) {
      if (answer.empty()) {
        console_.Beep();
      } else {
        answer.pop_back();
        console_.Locate(console_.cursor_row(), console_.cursor_col() - 1);
        MarkCell();
      }
    } else if (key == kKeyEnter) {
      // The short answer stays, so the user can go on and complete it.
      if (answer.size() < minimum) {
        console_.Beep();
        continue;
      }
      // The blanks leave the cursor at the end of the field: what a caller
      // writes next (the note after the last field of a new record) follows
      // the field rather than covering it.
      if (style.blank_rest_on_enter) {
        for (size_t i = answer.size(); i < maximum; ++i) console_.Write(" ");
      }
      return answer;
    } else {
      console_.Beep();
    }
  }
}

void ConsoleInput::ClearPromptLine() {
  int width = style.prompt_clear_width > 0 ? style.prompt_clear_width : console_.width() - 1;
  console_.Locate(kScreenRows, 1);
  console_.Write(std::string(static_cast<size_t>(width), ' '));
  console_.Locate(kScreenRows, 1);
}

std::string ConsoleInput::Ask(const InputRequest& request) {
  ClearPromptLine();
  if (before_prompt) before_prompt();
  WriteAt(console_, kScreenRows, 1, request.prompt);
  std::string answer = InPlace(request);
  if (request.upper) answer = UpperCase(answer);
  ClearPromptLine();
  if (style.clear_instruction_row) {
    // At 80 columns this blanks cells 1 to 72; the cursor then has to be brought back to the
    // prompt line.
    WriteAt(console_, kScreenRows - 1, 1, std::string(static_cast<size_t>(console_.width() - 8), ' '));
    console_.Locate(kScreenRows, 1);
  }
  return answer;
}

std::string ConsoleInput::AskWithPause(std::string_view prompt, std::string allowed, int max, bool upper) {
  return Ask(InputRequest{
      .prompt = std::string(prompt) + style.pause_text, .allowed = std::move(allowed), .max = max, .upper = upper});
}

void ConsoleInput::Message(std::string_view text) { AskWithPause(text, std::string(kNoCharacter), 1); }

char ConsoleInput::AskYesNo(std::string_view prompt) {
  // The minimum of 1 guarantees that a first character exists.
  return Ask(InputRequest{.prompt = std::string(prompt), .allowed = "YYyyNNnn", .min = 1, .max = 1, .upper = true})[0];
}

char ConsoleInput::AskDrive(std::string_view prompt) {
  return Ask(InputRequest{.prompt = std::string(prompt), .allowed = "AHah", .min = 1, .max = 1, .upper = true})[0];
}

std::string ConsoleInput::AskDatabaseName(std::string_view prompt) {
  return Ask(InputRequest{.prompt = std::string(prompt), .allowed = "azAZ09!!", .min = 1, .max = 8, .upper = true});
}

std::string ConsoleInput::AskFieldName(std::string_view prompt) {
  return Ask(InputRequest{.prompt = std::string(prompt), .allowed = std::string(kAnyCharacter), .max = 12});
}

bool EscapeWaiting(Console& console) {
  // ReadKey must stand left of the "or", so that keys after an Escape are read too. Keys other
  // than Escape are dropped.
  bool escape = false;
  while (console.KeyWaiting()) escape = console.ReadKey() == kKeyEscape || escape;
  return escape;
}

}  // namespace kx
