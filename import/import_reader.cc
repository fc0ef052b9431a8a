#include "import/import_reader.h"

#include <algorithm>
#include <cmath>

#include "common/numeric_value.h"
#include "common/shortest_number.h"

namespace kx {

namespace {

// Takes a value that opens with a quote at `open`: its text, and the place
// of the quote that closes it, or npos when no quote closes it.
size_t ReadQuoted(std::string_view line, size_t open, std::string* value) {
  value->clear();
  size_t i = open + 1;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        value->push_back('"');
        i += 2;
        continue;
      }
      if (i + 1 == line.size() || line[i + 1] == ',') return i;
    }
    value->push_back(c);
    ++i;
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An optional minus, digits and an optional point with digits, nothing else.
bool IsPlainNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// A record's first character may not mark it deleted ("/") or as the end
// of the data ("\").
void MendFirstCharacter(std::string* record) {
  if (!record->empty() && ((*record)[0] == '/' || (*record)[0] == '\\')) (*record)[0] = '@';
}

}  // namespace

std::vector<std::string> MailMergeValues(std::string_view line, int count) {
  std::vector<std::string> values(static_cast<size_t>(std::max(count, 0)));
  size_t pos = 0;
  bool line_done = false;
  for (std::string& value : values) {
    if (line_done) break;
    if (pos < line.size() && line[pos] == '"') {
      const size_t close = ReadQuoted(line, pos, &value);
      if (close != std::string_view::npos) {
        // The closing quote stands before a comma or at the line end.
        pos = close + 2;
        line_done = close + 1 >= line.size();
        continue;
      }
      // No quote closes it: the value ends at the next comma, as any other.
    }
    const size_t comma = line.find(',', pos);
    value.assign(line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    if (comma == std::string_view::npos) {
      line_done = true;
    } else {
      pos = comma + 1;
    }
  }
  return values;
}

std::string DifText(std::string_view line) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::string(line);
  std::string_view inner = line.substr(1, line.size() - 2);
  std::string text;
  text.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    text.push_back(inner[i]);
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return text;
}

std::string DifNumber(std::string_view text) {
  std::string number = ShortestNumber(NumericValueWithExponent(text));
  if (number[0] != '-') number.insert(0, 1, ' ');
  return number;
}

std::optional<std::string> FitNumber(std::string_view number, size_t length, bool blank_first) {
  const bool negative = number.starts_with('-');
  const size_t digits_at = number.find_first_not_of(" -");
  if (digits_at == std::string_view::npos) return std::nullopt;
  std::string_view magnitude = number.substr(digits_at);
  // A value beyond what a field can spell out carries an exponent, which no
  // reader of a field takes: a large one never fits, a tiny one is 0 at any
  // number of decimals a field holds.
  const size_t e = magnitude.find('E');
  if (e != std::string_view::npos) {
    if (e + 1 < magnitude.size() && magnitude[e + 1] == '+') return std::nullopt;
    magnitude = "0";
  } else if (number.size() <= length) {
    return std::string(number);
  }
  const size_t point = magnitude.find('.');
  const std::string_view whole = magnitude.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? "" : magnitude.substr(point + 1);
  // Rounded to `keep` decimals, halves away from zero, and written without
  // trailing zeros or a trailing point.
  auto rounded = [&](size_t keep) {
    std::string digits = std::string(whole) + std::string(decimals.substr(0, keep));
    if (keep < decimals.size() && decimals[keep] >= '5') {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(0, 1, '1');
      } else {
        ++digits[i - 1];
      }
    }
    std::string int_part = digits.substr(0, digits.size() - keep);
    std::string frac = digits.substr(digits.size() - keep);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    const size_t nonzero = int_part.find_first_not_of('0');
    int_part = nonzero == std::string::npos ? "" : int_part.substr(nonzero);
    if (int_part.empty() && frac.empty()) return std::string(blank_first ? " 0" : "0");
    std::string text = (negative ? "-" : blank_first ? " " : "") + int_part;
    if (!frac.empty()) text += "." + frac;
    return text;
  };
  for (size_t keep = decimals.size(); keep-- > 0;) {
    std::string text = rounded(keep);
    if (text.size() <= length) return text;
  }
  // A whole number that fits only without its leading blank keeps its value.
  std::string text = rounded(0);
  if (text.size() <= length) return text;
  if (text[0] == ' ' && text.size() - 1 <= length) return text.substr(1);
  return std::nullopt;
}

void RecordReader::Put(int field, std::string_view value, std::string* record) const {
  const size_t length = static_cast<size_t>(layout_.fields[static_cast<size_t>(field)].length);
  std::copy_n(value.data(), std::min(length, value.size()),
              record->data() + layout_.starts[static_cast<size_t>(field)]);
}

bool RecordReader::ReadLine() {
  if (!input_.ReadLine(&line_)) return false;
  ++line_number_;
  return true;
}

bool RecordReader::PutNumber(int field, std::string_view number, std::string_view as_read, std::string* record) {
  const FieldDef& def = layout_.fields[static_cast<size_t>(field)];
  std::optional<std::string> fitted =
      FitNumber(number, static_cast<size_t>(def.length), format_ == ImportFormat::kDif);
  if (!fitted) {
    overflow_ = {line_number_, def.name, def.length, std::string(Trimmed(as_read))};
    return false;
  }
  Put(field, *fitted, record);
  return true;
}

ReadOutcome RecordReader::Next(std::string* record) {
  if (format_ == ImportFormat::kDif) return NextDif(record);
  if (!ReadLine()) return ReadOutcome::kEnd;
  const size_t length = static_cast<size_t>(layout_.record_length);
  record->assign(length, ' ');
  record->push_back('\r');
  if (format_ == ImportFormat::kMailMerge) {
    std::vector<std::string> values = MailMergeValues(line_, layout_.field_count());
    for (int i = 0; i < layout_.field_count(); ++i) {
      const std::string& value = values[static_cast<size_t>(i)];
      const FieldDef& def = layout_.fields[static_cast<size_t>(i)];
      // A number too long for its "#" field is rounded to fit, never cut; one
      // whose whole part cannot fit stops the import.
      if (IsNumericField(def.name) && value.size() > static_cast<size_t>(def.length)) {
        const std::string_view trimmed = Trimmed(value);
        if (IsPlainNumber(trimmed)) {
          if (!PutNumber(i, trimmed, trimmed, record)) return ReadOutcome::kNumberTooLarge;
          continue;
        }
        if (!FitNumber(ShortestNumber(NumericValue(value)), static_cast<size_t>(def.length), false)) {
          overflow_ = {line_number_, def.name, def.length, std::string(trimmed)};
          return ReadOutcome::kNumberTooLarge;
        }
      }
      Put(i, value, record);
    }
  } else {
    std::copy_n(line_.data(), std::min(length, line_.size()), record->data());
  }
  MendFirstCharacter(record);
  return ReadOutcome::kRecord;
}

ReadOutcome RecordReader::NextDif(std::string* record) {
  if (tuple_search_) {
    for (;;) {
      // A file that ends between tuples ends the import as "EOD" would.
      if (!ReadLine()) return ReadOutcome::kEnd;
      if (line_ == "BOT") break;
      if (line_ == "EOD") return ReadOutcome::kEnd;
    }
    tuple_search_ = false;
  }
  record->assign(static_cast<size_t>(layout_.record_length), ' ');
  record->push_back('\r');
  for (int i = 0; i < layout_.field_count(); ++i) {
    if (!ReadLine()) return ReadOutcome::kEndsInsideTuple;
    const size_t comma = line_.find(',');
    const double type = NumericValue(std::string_view(line_).substr(0, comma));
    if (type == 0) {
      const std::string_view cell =
          comma == std::string::npos ? std::string_view() : std::string_view(line_).substr(comma + 1);
      if (!PutNumber(i, DifNumber(cell), cell, record)) return ReadOutcome::kNumberTooLarge;
      // The value indicator ("V") that follows is not needed.
      if (!ReadLine()) return ReadOutcome::kEndsInsideTuple;
    } else if (type == 1) {
      if (!ReadLine()) return ReadOutcome::kEndsInsideTuple;
      Put(i, DifText(line_), record);
    } else {
      break;  // the tuple ends early; its fields left are blank
    }
  }
  tuple_search_ = true;
  MendFirstCharacter(record);
  return ReadOutcome::kRecord;
}

}  // namespace kx
