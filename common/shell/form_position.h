// Where the fields of a database stand on a screen that lists them, the
// same in every program: field i (1-based) has its name at row
// (i mod 22) + 2, column (i div 22) * 40 + 1, so fields 1 to 21 fill rows 3
// to 23 of the left half and fields 22 to 41 rows 2 to 21 of the right half.
// A chosen field is marked with the triangle of code 17.
#ifndef KX_COMMON_SHELL_FORM_POSITION_H_
#define KX_COMMON_SHELL_FORM_POSITION_H_

namespace kx {

inline int FormRow(int field) { return field % 22 + 2; }
inline int LabelColumn(int field) { return field / 22 * 40 + 1; }

inline constexpr unsigned char kFieldMarker = 17;

}  // namespace kx

#endif  // KX_COMMON_SHELL_FORM_POSITION_H_
