// Any bytes at all as a labels list file: lines are never longer than the
// label printer keeps, the pitch found is 0 or 1 to 42, and printing a copy
// of the file on any sheet neither crashes nor prints a line longer than the
// sheet allows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "label/label_sheet.h"
#include "label/list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  kx::SheetLayout layout;
  layout.across = 1 + data[0] % kx::kMaxAcross;
  layout.first_column = 1 + data[1] % 132;
  layout.second_column = layout.first_column + 6 + data[2] % 94;
  int start_label = data[3] % 5;
  std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);

  kx::ListFile file(bytes);
  std::string line;
  while (file.NextLine(&line)) {
    if (line.size() > kx::kMaxListLine) __builtin_trap();
  }
  file.Rewind();
  int pitch = kx::FindLabelPitch(file);
  if (pitch < 0 || pitch > kx::kMaxPitch) __builtin_trap();
  layout.pitch = pitch > 0 ? pitch : 1 + data[0] % kx::kMaxPitch;
  file.Rewind();
  // A line is the margin, then each label's width and two blanks for each
  // of its backspaces.
  const size_t longest = static_cast<size_t>(layout.first_column - 1 + layout.across * layout.width() * 3);
  kx::SheetOutput out{[] { return false; }, [&](const std::string& printed) {
                        if (printed.size() > longest) __builtin_trap();
                      }};
  kx::PrintLabelCopy(file, layout, start_label, out);
  return 0;
}
