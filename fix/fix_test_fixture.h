// Helpers of the repair program's tests: the lines a run wrote, numbers as
// the repair writes them, and the files of a drive folder.
#ifndef KX_FIX_FIX_TEST_FIXTURE_H_
#define KX_FIX_FIX_TEST_FIXTURE_H_

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "testing/headless_machine.h"

namespace kx {

using Lines = std::vector<std::string>;

// The lines a run wrote from `first` up to, not including, `last`.
inline Lines Between(const Lines& lines, const std::string& first, const std::string& last) {
  Lines part;
  bool in = false;
  for (const std::string& line : lines) {
    if (line == last && in) break;
    if (line == first) in = true;
    if (in) part.push_back(line);
  }
  return part;
}

inline std::string Digits4(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", n);
  return text;
}

// The files of a drive folder, name and bytes.
inline std::vector<std::pair<std::string, std::string>> Folder(const HeadlessMachine& m, char drive) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& f : std::filesystem::directory_iterator(m.DrivePath(drive))) {
    const std::string name = f.path().filename().string();
    if (f.path().extension() == ".LCK") continue;  // a lock file holds nothing and stays once made
    files.emplace_back(name, m.ReadFile(std::string(1, drive) + ":" + name));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kx

#endif  // KX_FIX_FIX_TEST_FIXTURE_H_
