// The quick label: a mailing label printed from the record in memory when a
// key delivering code 255 is pressed at any question of the main program.
// From values 1 to 12 of the record (values past the last field are empty):
//   1. value 1, a blank and value 2, squeezed
//   2. value 3 as stored
//   3. value 4 as stored; left out when it starts with three blanks
//   4. values 5 to 8 joined by single blanks, squeezed
//   5. an empty line, only when line 3 was left out (the label keeps its height)
//   6. value 12 at column 30
//   7. an empty line
// Squeezing turns every run of blanks into one blank. Lines end with CR LF.
#ifndef KX_BASE_QUICK_LABEL_H_
#define KX_BASE_QUICK_LABEL_H_

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Every run of blanks replaced by a single blank.
std::string SqueezeBlanks(std::string_view text);

// The bytes of the label for the record whose field values are `values`.
std::string QuickLabelText(const std::vector<std::string>& values);

}  // namespace kx

#endif  // KX_BASE_QUICK_LABEL_H_
