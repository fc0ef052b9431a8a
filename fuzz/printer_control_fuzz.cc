// Any bytes at all read as a printer control file: the reader never crashes
// or overflows, and what it reads stays within the settings' ranges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/database/printer_control.h"

namespace {

bool Fits16(int v) { return v >= -32768 && v <= 32767; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool bytes_checked : {false, true}) {
    kx::PrinterControl settings = kx::ParsePrinterControl(bytes, bytes_checked);
    if (settings.screen_width != 80 && settings.screen_width != 40) __builtin_trap();
    if (!Fits16(settings.lines_per_page) || !Fits16(settings.setup.page_length) || !Fits16(settings.foreground) ||
        !Fits16(settings.background)) {
      __builtin_trap();
    }
    // Every byte of a sequence is one value of the file, so there are never
    // more bytes than the file has items.
    if (settings.setup.width_codes.normal.size() + settings.setup.width_codes.compressed.size() > size) __builtin_trap();
  }
  return 0;
}
