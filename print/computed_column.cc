#include "print/computed_column.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>

#include "common/database/numeric_value.h"

namespace kx {

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The whole number in the (at most two) characters after `colon`.
int TwoDigitNumber(std::string_view text, size_t colon) {
  double v = NumericValue(text.substr(colon + 1, 2));
  return static_cast<int>(v);  // two characters hold no more than 99
}

// The length of the operand at the start of `rest`. A field name followed by
// an operator or ")" is the operand (the longest such name: names may hold
// "*" or "-" themselves); otherwise the operand runs to the first operator
// from its second character, so that a leading sign stays with its number.
size_t OperandLength(std::string_view rest, const std::vector<FieldDef>& fields) {
  size_t best = 0;
  for (const FieldDef& f : fields) {
    const size_t n = f.name.size();
    if (n == 0 || n <= best || n >= rest.size()) continue;
    if (rest.substr(0, n) != f.name) continue;
    if (IsOperator(rest[n]) || rest[n] == ')') best = n;
  }
  if (best > 0) return best;
  for (size_t i = 1; i < rest.size(); ++i) {
    if (IsOperator(rest[i]) || rest[i] == ')') return i;
  }
  // The first ")" may stand at the very start: an empty operand.
  return rest.empty() || rest[0] == ')' ? 0 : rest.size();
}

}  // namespace

ComputedColumn ParseComputedColumn(std::string_view item) {
  ComputedColumn c;
  const size_t tail_start = item.size() > 6 ? item.size() - 6 : 0;
  const size_t tail_colon = item.find(':', tail_start);
  c.width = tail_colon == std::string_view::npos ? 8 : TwoDigitNumber(item, tail_colon);

  const size_t close = item.find(')');
  if (close == std::string_view::npos) return c;
  c.has_expression = true;
  c.expression = std::string(item.substr(1, close));
  const std::string_view after = item.substr(close + 1);
  const size_t colon = after.find(':');
  c.has_name_end = colon != std::string_view::npos;
  c.name = std::string(after.substr(0, colon));
  const size_t point = after.find('.');
  if (colon != std::string_view::npos && point != std::string_view::npos) {
    c.format_width = TwoDigitNumber(after, colon);
    c.decimals = static_cast<int>(NumericValue(after.substr(point + 1, 2)));
  }
  return c;
}

double EvaluateExpression(std::string_view expression, const std::vector<FieldDef>& fields,
                          const std::vector<std::string>& values) {
  double accumulator = 0;
  char pending = '+';
  std::string_view rest = expression;
  for (;;) {
    const size_t length = OperandLength(rest, fields);
    const std::string_view operand = rest.substr(0, length);
    double value = 0;
    const int field = operand.empty() ? -1 : [&] {
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == operand) return static_cast<int>(i);
      }
      return -1;
    }();
    if (field >= 0 && static_cast<size_t>(field) < values.size()) {
      value = NumericValue(values[static_cast<size_t>(field)]);
    } else {
      value = NumericValue(operand);
    }
    switch (pending) {
      case '+': accumulator += value; break;
      case '-': accumulator -= value; break;
      case '*': accumulator *= value; break;
      case '/': accumulator /= value == 0 ? kZeroDivisor : value; break;
    }
    if (length >= rest.size()) break;  // no ")" to end it: what there is counts
    pending = rest[length];
    if (pending == ')') break;
    rest.remove_prefix(length + 1);
  }
  return accumulator;
}

std::string FormatComputedValue(double value, int format_width, int decimals) {
  const int width = std::max(format_width, 0);
  const int positions = format_width - decimals - 3;
  const std::string stars(static_cast<size_t>(width), '*');
  if (positions < 0 || decimals < 0 || !std::isfinite(value)) return stars;

  const double magnitude = std::fabs(value);
  std::string whole, fraction;
  bool zero = false;
  const double scale = std::pow(10.0, decimals);
  if (decimals <= 15 && magnitude * scale < 9e15) {
    // Halves round away from zero, as the decimals are written.
    const long long scaled = std::llround(magnitude * scale);
    const long long unit = static_cast<long long>(scale);
    whole = std::to_string(scaled / unit);
    if (decimals > 0) {
      fraction = std::to_string(scaled % unit);
      fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    }
    zero = scaled == 0;
  } else {
    std::ostringstream written;
    written.imbue(std::locale::classic());
    written << std::fixed << std::setprecision(decimals) << magnitude;
    const std::string text = written.str();
    const size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? "" : text.substr(point + 1);
    zero = text.find_first_not_of("0.") == std::string::npos;
  }
  // A value below 1 shows its 0 where there is a position for it.
  if (whole == "0" && positions == 0) whole.clear();
  if (static_cast<int>(whole.size()) > positions) return stars;

  std::string out = " ";
  out.append(static_cast<size_t>(positions) - whole.size(), ' ');
  out += whole;
  out += '.';
  out += fraction;
  out += value < 0 && !zero ? '-' : ' ';
  return out;
}

}  // namespace kx
