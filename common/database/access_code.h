// Typing the access code of a protected database. Nothing of the code is
// shown: each key writes one dot over a row of dots. Every key but Enter is
// part of the code (Backspace too; an extended key adds both its codes).
// Enter before any other key does not give an empty code: it beeps and the
// entry goes on; keys past the 255th are refused with a beep.
//
// The dots never run past the end of the prompt line: on a narrow screen the
// row of dots is cut to the line, and keys typed once the cursor has reached
// the last column still count but write no dot, so the screen never scrolls.
#ifndef KX_COMMON_DATABASE_ACCESS_CODE_H_
#define KX_COMMON_DATABASE_ACCESS_CODE_H_

#include <string>
#include <string_view>

#include "platform/terminal/console.h"
#include "platform/terminal/line_console.h"

namespace kx {

inline constexpr size_t kMaxAccessCodeLength = 255;

// The code typed; its buffer is allocated once at full size, so no partial
// copy of the code is left behind in freed memory while it grows. The caller
// owns the secret and wipes it (WipeString) when done.
std::string EnterAccessCode(Console& console, std::string_view prompt, int dots);

// The same on a line console: the row of dots, the prompt over it, then one
// dot per key, and a new line after Enter. At the end of the input the code
// typed so far is returned (empty when none), which no database accepts.
std::string EnterAccessCode(LineConsole& console, std::string_view prompt, int dots);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_ACCESS_CODE_H_
