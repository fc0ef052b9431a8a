/*
 * Scripted keys are typed into a headless console, a question is asked, and the answer, the beeps,
 * the screen cells or the cursor are compared with what is expected. Each test, and each pass of a
 * loop over cases, builds its own fixture, so no keystroke or beep carries over. A question that
 * wants more keys than the script holds ends with KeysExhausted instead of waiting, which also
 * lets a test look at a half-typed field.
 */
#include "common/shell/console_input.h"

#include <gtest/gtest.h>

#include "platform/terminal/headless_console.h"

namespace kx {
namespace {

// The input object keeps references to the three members above it, so it must be declared after
// them.
struct InputFixture {
  HeadlessConsole console;
  std::string pending;
  std::array<std::string, 10> smart_keys;
  ConsoleInput input{console, pending, smart_keys};
};

// The answer is what Ask returns, after any upper-casing, and the beeps are an exact count.
struct Case {
  const char* what;
  InputRequest request;
  const char* keys;
  const char* pending;   // pending keystrokes before the question
  const char* answer;
  int beeps;
};

TEST(ConsoleInput, AnswersAndBeeps) {
  const InputRequest yes_no{.prompt = "Q?", .allowed = "YYyyNNnn", .min = 1, .max = 1, .upper = true};
  // The field is one cell wide, yet no character lies in its range, so the answer can only be
  // empty.
  const InputRequest message{.prompt = "Done Press [ENTER]:", .allowed = std::string(kNoCharacter), .max = 1};
  const InputRequest name{.prompt = "Name:", .allowed = "azAZ09!!", .min = 1, .max = 8, .upper = true};
  const InputRequest free_text{.prompt = "", .allowed = std::string(kAnyCharacter), .max = 5};
  const InputRequest command{.prompt = "Your Command:", .allowed = "AYay", .min = 3, .max = 3, .upper = true};
  // In the left-arrow case "abc" loses c and then b, and x follows the a, giving "AX". In the case
  // with "Y/N/" pending, only "Y/" is used up by the single question.
  Case cases[] = {
      {"yes/no takes y and upper-cases it", yes_no, "y{ENTER}", "", "Y", 0},
      {"a second character beeps", yes_no, "yn{ENTER}", "", "Y", 1},
      {"Enter on an empty answer beeps", yes_no, "{ENTER}n{ENTER}", "", "N", 1},
      {"characters outside the ranges beep", yes_no, "xqy{ENTER}", "", "Y", 2},
      {"message: every printable key beeps", message, "ab1{ENTER}", "", "", 3},
      {"backspace on empty beeps", name, "{BS}ab{ENTER}", "", "AB", 1},
      {"left arrow is backspace", name, "abc{LEFT}{LEFT}x{ENTER}", "", "AX", 0},
      {"maximum length", name, "abcdefghi{ENTER}", "", "ABCDEFGH", 1},
      {"Enter below the minimum length beeps", command, "ad{ENTER}d{ENTER}", "", "ADD", 1},
      {"pending keys come first, slash is Enter", yes_no, "", "Y/N/", "Y", 0},
      {"pending keys the question refuses beep and drop", yes_no, "", "xY/", "Y", 1},
      {"smart key types its text", yes_no, "{ALT3}", "", "Y", 0},
      {"function keys without words beep", free_text, "{F1}ab{ENTER}", "", "ab", 1},
      {"other extended keys beep", free_text, "{UP}a{ENTER}", "", "a", 1},
  };
  for (const Case& c : cases) {
    InputFixture f;
    // Set for every case, but only the one that types {ALT3} uses it.
    f.smart_keys[3] = "Y/";
    f.pending = c.pending;
    f.console.Type(c.keys);
    try {
      // Catching the exception here names the case that got stuck and lets the remaining ones run.
      EXPECT_EQ(f.input.Ask(c.request), c.answer) << c.what;
    } catch (const KeysExhausted&) {
      ADD_FAILURE() << c.what << ": still asking";
    }
    EXPECT_EQ(f.console.beeps(), c.beeps) << c.what;
  }
}

// One key press loads "Y/N/"; the first question uses "Y/" and leaves "N/" for the second, for
// which nothing is typed.
TEST(ConsoleInput, SmartKeyAnswersTwoQuestions) {
  InputFixture f;
  f.smart_keys[4] = "Y/N/";
  f.console.Type("{ALT4}");
  EXPECT_EQ(f.input.AskYesNo("First?"), 'Y');
  EXPECT_EQ(f.input.AskYesNo("Second?"), 'N');
  EXPECT_EQ(f.pending, "");
}

// Nothing is typed at the keyboard. The limit of 5 is never reached, so it is the slash that ends
// each answer.
TEST(ConsoleInput, LeftoverPendingKeysServeTheNextQuestion) {
  InputFixture f;
  f.pending = "ab/cd/";
  EXPECT_EQ(f.input.Ask({.prompt = "", .allowed = "az", .max = 5}), "ab");
  EXPECT_EQ(f.pending, "cd/");
  EXPECT_EQ(f.input.Ask({.prompt = "", .allowed = "az", .max = 5}), "cd");
}

// The thirty letters are ten words: F1 reads from offset 0 and F10 from offset 27. No {ENTER} is
// scripted, because the word brings its own.
TEST(ConsoleInput, FunctionKeysTypeCommandWords) {
  InputFixture f;
  f.input.function_words = "ADDMODDELDISFINLISSOREXPNAMEND";
  f.console.Type("{F1}");
  EXPECT_EQ(f.input.Ask({.prompt = "Your Command:", .allowed = "AYay", .min = 3, .max = 3, .upper = true}), "ADD");
  f.console.Type("{F10}");
  EXPECT_EQ(f.input.Ask({.prompt = "Your Command:", .allowed = "AYay", .min = 3, .max = 3, .upper = true}), "END");
}

TEST(ConsoleInput, EscapeRunsTheEscapeAction) {
  InputFixture f;
  f.console.Type("ab{ESC}");
  EXPECT_THROW(f.input.Ask({.prompt = "", .allowed = "az", .max = 5}), EscapePressed);
}

// The {F12} key stands for code 255 here. It must neither enter the answer nor end the question.
TEST(ConsoleInput, Code255RunsItsActionAndTheQuestionGoesOn) {
  InputFixture f;
  int labels = 0;
  f.input.code255_action = [&] { ++labels; };
  f.console.Type("a{F12}b{ENTER}");
  EXPECT_EQ(f.input.Ask({.prompt = "", .allowed = "az", .max = 5}), "ab");
  EXPECT_EQ(labels, 1);
}

TEST(ConsoleInput, FieldIsHighlightedAndCleanedUp) {
  InputFixture f;
  f.console.set_attr(0x07);
  f.console.Locate(3, 10);
  // The b is rubbed out again, so Enter has four of the five cells to blank, columns 11 to 14.
  f.console.Type("ab{BS}{ENTER}");
  EXPECT_EQ(f.input.InPlace({.prompt = "", .allowed = "az", .max = 5}), "a");
  // Typed characters stand in the normal attribute; the rest of the field is
  // blanked in it on Enter.
  EXPECT_EQ(f.console.CellAt(3, 10), (Cell{'a', 0x07}));
  EXPECT_EQ(f.console.CellAt(3, 11), (Cell{' ', 0x07}));
  EXPECT_EQ(f.console.CellAt(3, 14), (Cell{' ', 0x07}));
  // Column 15 is the first one past the field.
  EXPECT_EQ(f.console.CellAt(3, 15), (Cell{' ', 0x07}));
  // The blanking leaves the cursor just after the field.
  EXPECT_EQ(f.console.cursor_col(), 15);
}

TEST(ConsoleInput, FieldShowsOldTextHighlightedWhileTyping) {
  InputFixture f;
  f.console.set_attr(0x1E);  // yellow on blue
  f.console.Locate(5, 1);
  f.console.Write("OLD");
  f.console.Locate(5, 1);
  f.console.Type("x");
  // The script holds no Enter, so the exception freezes the field after one character.
  EXPECT_THROW(f.input.InPlace({.prompt = "", .allowed = "az", .max = 4}), KeysExhausted);
  EXPECT_EQ(f.console.CellAt(5, 1), (Cell{'x', 0x1E}));
  // Exchanging the two halves of 0x1E gives 0xE1. The L is still there because highlighting
  // changes only the colours.
  EXPECT_EQ(f.console.CellAt(5, 2), (Cell{'L', 0xE1}));  // colours exchanged
  EXPECT_EQ(f.console.CellAt(5, 4), (Cell{' ', 0xE1}));
  EXPECT_EQ(f.console.CellAt(5, 5).attr, 0x07);          // past the field
}

// With three characters in a field of three, the blanking loop runs zero times and the dots from
// column 4 on survive.
TEST(ConsoleInput, FullAnswerWritesNoBlankAfterTheField) {
  InputFixture f;
  f.console.Locate(2, 1);
  f.console.Write("......");
  f.console.Locate(2, 1);
  f.console.Type("abc{ENTER}");
  EXPECT_EQ(f.input.InPlace({.prompt = "", .allowed = "az", .max = 3}), "abc");
  EXPECT_EQ(f.console.RowText(2), "abc...");
}

TEST(ConsoleInput, RightArrowCopiesTheCellUnderTheCursor) {
  InputFixture f;
  f.console.Locate(4, 1);
  f.console.Write("AB7");
  f.console.Locate(4, 1);
  // The first two presses copy A and B. The third meets the 7, which beeps and leaves the cursor
  // where it is.
  f.console.Type("{RIGHT}{RIGHT}{RIGHT}{ENTER}");
  EXPECT_EQ(f.input.InPlace({.prompt = "", .allowed = "AZ", .max = 5}), "AB");  // 7 is not allowed: beep
  EXPECT_EQ(f.console.beeps(), 1);
}

TEST(ConsoleInput, PromptLineIsClearedToWidthLessOne) {
  for (int width : {80, 40}) {
    InputFixture f;
    f.console.SetMode(width);
    // The row is filled to its last column, so the one x left over shows exactly where the
    // clearing stops.
    for (int c = 1; c <= width; ++c) f.console.PutCell(25, c, 'x', 7);
    f.console.Type("y{ENTER}");
    f.input.AskYesNo("Sure?");
    EXPECT_EQ(f.console.Row(25), std::string(static_cast<size_t>(width - 1), ' ') + "x") << width;
    EXPECT_EQ(f.console.cursor_row(), 25);
    EXPECT_EQ(f.console.cursor_col(), 1);
  }
}

TEST(ConsoleInput, AnsweredQuestionCanTakeItsInstructionRowAway) {
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "cleared" : "kept");
    InputFixture f;
    f.input.style.clear_instruction_row = clear;
    f.console.PutCell(24, 1, 'I', 7);
    f.console.PutCell(24, 72, 'J', 7);  // beyond W - 8 cells
    f.console.PutCell(24, 73, 'K', 7);
    f.console.Type("y{ENTER}");
    EXPECT_EQ(f.input.AskYesNo("Q?"), 'Y');
    // At 80 columns the blanking covers 72 cells: the J in column 72 goes and the K in column 73
    // stays.
    EXPECT_EQ(f.console.RowText(24), clear ? std::string(72, ' ') + "K" : "I" + std::string(70, ' ') + "JK");
    // Blanking row 24 moves the cursor there, so this checks that it was brought back.
    EXPECT_EQ(f.console.cursor_row(), 25);
  }
}

}  // namespace
}  // namespace kx
