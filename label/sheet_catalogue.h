// The label sheets kx-label knows by name: laser and inkjet sheets of
// labels, as their makers publish them. A user names the sheet (its number,
// as printed on the box) instead of working out print positions.
//
// Each entry of the catalogue (label/sheet_catalogue.cc) holds:
//   name            the sheet's product number
//   aliases         other numbers of the same layout, blank-separated
//   paper           Letter or A4
//   across, down    labels across and down a sheet
//   label_width     of one label
//   label_height
//   left            from the paper's left edge to the first label's left edge
//   top             from the paper's top edge to the first label's top edge
//   pitch_across    from one label's left edge to the next one's across
//   pitch_down      from one label's top edge to the next one's down
// All measures in millimetres. Names and aliases match in any case.
#ifndef KX_LABEL_SHEET_CATALOGUE_H_
#define KX_LABEL_SHEET_CATALOGUE_H_

#include <string_view>
#include <vector>

#include "platform/printing/printed_page.h"

namespace kx {

struct SheetType {
  const char* name;
  const char* aliases;
  Paper paper;
  int across, down;
  double label_width, label_height;
  double left, top;
  double pitch_across, pitch_down;
  int labels() const { return across * down; }
};

const std::vector<SheetType>& SheetCatalogue();

// The sheet a name or alias stands for (blanks around it ignored), or null.
const SheetType* FindSheet(std::string_view name);

}  // namespace kx

#endif  // KX_LABEL_SHEET_CATALOGUE_H_
