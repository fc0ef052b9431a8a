/*
 * Turns the text of PRT.CTL into printer and screen settings. The parser works on bytes alone and
 * keeps one piece of state, the keyword that later values belong to; the readers add the file
 * access and fall back to defaults.
 */
#include "common/database/printer_control.h"

#include "common/database/numeric_value.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"
#include "platform/files/file_error.h"

namespace kx {

PrinterControl ParsePrinterControl(std::string_view bytes, bool bytes_checked) {
  PrinterControl settings;
  // The defaults carry a one-byte sequence for each width. Values are appended below, so without
  // clearing they would follow that byte.
  settings.setup.width_codes.normal.clear();
  settings.setup.width_codes.compressed.clear();
  enum class Keyword { kNone, k80, k132, kLines, kPageLen, kFg, kBg } current = Keyword::kNone;

  TextItemReader reader(bytes);
  std::string item;
  while (reader.Next(&item)) {
    std::string word = UpperCase(item);
    // Takes no values, so `current` stays: in /80,27,/40,64 the 64 still goes to /80.
    if (word == "/40") { settings.screen_width = 40; continue; }
    if (word == "/80") { current = Keyword::k80; continue; }
    if (word == "/132") { current = Keyword::k132; continue; }
    if (word == "/LINES") { current = Keyword::kLines; continue; }
    if (word == "/PAGELEN") { current = Keyword::kPageLen; continue; }
    if (word == "/FG") { current = Keyword::kFg; continue; }
    if (word == "/BG") { current = Keyword::kBg; continue; }
    if (current == Keyword::kNone) continue;

    double value = RoundHalfAway(NumericValue(item));
    // Checked before the cast, since converting a double that int cannot hold is undefined; the
    // negated form stops on NaN as well. Rounding comes first, so 32767.5 becomes 32768 and ends
    // the reading.
    if (!(value >= -32768 && value <= 32767)) break;
    int v = static_cast<int>(value);
    switch (current) {
      case Keyword::k80:
      case Keyword::k132: {
        if (v < 0 || v > 255) {
          if (bytes_checked) return settings;
          // Keeps the low byte: 256 becomes 0 and -1 becomes 255.
          v &= 0xFF;
        }
        (current == Keyword::k80 ? settings.setup.width_codes.normal : settings.setup.width_codes.compressed)
            .push_back(static_cast<char>(v));
        break;
      }
      case Keyword::kLines: settings.lines_per_page = v; break;
      case Keyword::kPageLen: settings.setup.page_length = v; break;
      case Keyword::kFg: settings.foreground = v; break;
      case Keyword::kBg: settings.background = v; break;
      case Keyword::kNone: break;
    }
  }
  return settings;
}

PrinterControl ReadPrinterControl(const Drives& drives, bool bytes_checked) {
  std::string bytes;
  try {
    bytes = drives.ReadRootFile("PRT.CTL", kMaxPrinterControlBytes);
  } catch (const FileError&) {
    // Missing, larger than any printer control file, or not a regular file
    // (a link, a FIFO, a folder of that name).
    return PrinterControl{};
  }
  return ParsePrinterControl(bytes, bytes_checked);
}

// Uses the strict reading, so a value such as 256 after /132 ends the parse and a /PAGELEN behind
// it is not seen.
PrinterSetup PrinterSetupOf(const Drives& drives) {
  return ReadPrinterControl(drives, /*bytes_checked=*/true).setup;
}

}  // namespace kx
