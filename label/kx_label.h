// KX-LABEL: prints a labels list file several labels across a sheet. It is
// started by the user, asks its questions as plain typed lines, finds the
// label height from the file where it can, offers an alignment pattern and
// prints the labels row by row, from any start label, in as many copies as
// asked.
#ifndef KX_LABEL_KX_LABEL_H_
#define KX_LABEL_KX_LABEL_H_

#include "common/line_program.h"

namespace kx {

int KxLabel(LinePlatform& platform);

}  // namespace kx

#endif  // KX_LABEL_KX_LABEL_H_
