// PRT.CTL, the printer control file in the current directory: items
// separated by commas or line ends; the keywords /40, /80, /132, /LINES,
// /PAGELEN, /FG and /BG (any case), each followed by its values. An item that
// is no keyword is a value for the last keyword seen: its number, rounded.
// /LINES, /PAGELEN, /FG and /BG keep their last value; /80 and /132 collect
// one byte per value. A value that does not fit 16 bits (or, for the printer
// sequences of the report program, a byte) ends the reading there.
#ifndef KX_COMMON_DATABASE_PRINTER_CONTROL_H_
#define KX_COMMON_DATABASE_PRINTER_CONTROL_H_

#include <string>
#include <string_view>

#include "platform/files/drives.h"
#include "platform/printing/printer.h"

namespace kx {

// Seven keywords with a value or two, and two printer sequences, take a few
// dozen bytes; the sequences have no fixed length, so this leaves room for
// thousands of their bytes. A larger file is no printer control file and
// leaves the defaults.
inline constexpr size_t kMaxPrinterControlBytes = 64 * 1024;

struct PrinterControl {
  int screen_width = 80;
  // /80, /132 and /PAGELEN: what the printer itself takes.
  PrinterSetup setup;
  int lines_per_page = 58;
  int foreground = 7;
  int background = 0;
};

// Settings from the file's bytes; `bytes_checked`: values after /80 and /132
// outside 0..255 end the reading (as the report program reads them).
PrinterControl ParsePrinterControl(std::string_view bytes, bool bytes_checked = false);
// The settings of PRT.CTL in the data root, or the defaults when it cannot
// be read.
PrinterControl ReadPrinterControl(const Drives& drives, bool bytes_checked = false);
// What the printer itself takes from the file (the PDF printer draws the
// widths the codes select, on sheets of /PAGELEN lines).
PrinterSetup PrinterSetupOf(const Drives& drives);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_PRINTER_CONTROL_H_
