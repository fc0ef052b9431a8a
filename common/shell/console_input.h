// The one routine through which every question is answered: the answer is
// typed into a highlighted field of fixed width, only the characters the
// question allows are taken and anything else beeps; pending keystrokes and
// the user's smart keys (Alt+0..Alt+9) type for the user, and F1..F10 type a
// program's command words.
//
// Escape runs the program's Escape action by throwing EscapePressed; the
// program catches it where its Escape action leads (it never returns to the
// question).
#ifndef KX_COMMON_SHELL_CONSOLE_INPUT_H_
#define KX_COMMON_SHELL_CONSOLE_INPUT_H_

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"

namespace kx {

struct EscapePressed {};

struct InputRequest {
  std::string prompt;
  // Pairs of characters (low, high); a character is allowed when it lies in
  // one of the pairs.
  std::string allowed;
  // The shortest answer Enter takes (a shorter one beeps) and the longest
  // that can be typed, which is also the width of the field (at most 99).
  int min = 0;
  int max = 0;
  bool upper = false;  // upper-case a..z of the answer (prompt-line questions)
};

inline constexpr std::string_view kAnyCharacter = "\x20\xFE";     // codes 32..254
// A range that holds no character (its low end above its high end): every
// typed character beeps, and only Enter (or Escape) ends the question.
inline constexpr std::string_view kNoCharacter = "BA";

// How a program's questions look; the defaults are those of the main and
// report programs.
struct InputStyle {
  std::string pause_text = " Press [ENTER]:";
  int prompt_clear_width = 0;      // blanks that clear the prompt line; 0: W - 1
  bool underscore_field = false;   // field drawn as underscores, not highlighted
  bool blank_rest_on_enter = true; // blank the unused part of the field on Enter
  bool function_keys_beep = false; // F-keys and Right arrow beep (only Left and Alt keys work)
  // Once a prompt-line question is answered, blank row 24 from column 1
  // (W - 8 cells), taking the question's instruction away with it.
  bool clear_instruction_row = false;
};

class ConsoleInput {
 public:
  ConsoleInput(Console& console, std::string& pending, std::array<std::string, 10>& smart_keys)
      : console_(console), pending_(pending), smart_keys_(smart_keys) {}

  InputStyle style;
  // The ten command words typed by F1..F10, three letters each; empty: none.
  std::string function_words;
  // Run when a key delivers code 255 (the quick label); empty: no action.
  std::function<void()> code255_action;
  // Run by every prompt-line question after clearing the prompt line.
  std::function<void()> before_prompt;

  Console& console() { return console_; }
  std::string& pending() { return pending_; }

  // Takes an answer in a field starting at the cursor. On Enter the unused
  // rest of the field is blanked (unless the style says otherwise) and the
  // cursor is left at the end of the field.
  std::string InPlace(const InputRequest& request);
  // Asks on the prompt line (row 25).
  std::string Ask(const InputRequest& request);
  // Asks with the pause text appended to the prompt; an empty answer is
  // taken.
  std::string AskWithPause(std::string_view prompt, std::string allowed, int max, bool upper = false);
  // Shows a text with the pause text and waits for Enter (or Escape); any
  // other key beeps. Asks for an answer of no character.
  void Message(std::string_view text);

  // The standard questions; each returns the upper-cased answer.
  char AskYesNo(std::string_view prompt);
  char AskDrive(std::string_view prompt);
  std::string AskDatabaseName(std::string_view prompt);
  std::string AskFieldName(std::string_view prompt);

  void ClearPromptLine();

  // The next key code: pending keystrokes first ("/" counts as Enter), then
  // the keyboard. Extended keys come back as 256 + scan code.
  int NextKey();

 private:
  bool Allowed(unsigned char c, std::string_view allowed) const;
  void MarkCell();
  uint8_t normal_attr() const { return console_.attr(); }
  uint8_t field_attr() const {
    uint8_t a = console_.attr();
    return static_cast<uint8_t>(((a & 0x0F) << 4) | (a >> 4));
  }

  Console& console_;
  std::string& pending_;
  std::array<std::string, 10>& smart_keys_;
};

// Reads the keys waiting at the keyboard, if any, without waiting for one:
// true when Escape was among them. For waits that look for Escape without
// asking a question (a print command that does not end).
bool EscapeWaiting(Console& console);

}  // namespace kx

#endif  // KX_COMMON_SHELL_CONSOLE_INPUT_H_
