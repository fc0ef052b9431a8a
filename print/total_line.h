// The lines of the totals section and of a subtotal block: a name and a sum.
//
//   columns 1-14   the name, cut or filled out with blanks
//   column  15     a blank
//   columns 16-28  the value: ten positions before the point, with a comma
//                  between every group of three digits (the commas take
//                  positions), the point and two decimals, right-aligned
//   column  29     the sign: "-" for a negative value, a blank otherwise
//
// A value whose digits and commas need more than the ten positions (from
// 100,000,000.00 on) is written as thirteen asterisks, so the columns of the
// block never shift.
#ifndef KX_PRINT_TOTAL_LINE_H_
#define KX_PRINT_TOTAL_LINE_H_

#include <string>
#include <string_view>

namespace kx {

inline constexpr int kTotalNameWidth = 14;
inline constexpr int kTotalValueWidth = 13;

std::string TotalLine(std::string_view name, double value);

}  // namespace kx

#endif  // KX_PRINT_TOTAL_LINE_H_
