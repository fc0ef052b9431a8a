/*
 * Splits lines of delimited text into rows and pairs the headings with a database's fields. Next
 * works through the current line and fetches another through ReadLine whenever a quoted value runs
 * past its end, so the line, its number and the delimiter are kept between calls. The first row
 * settles the delimiter for all later ones, so the heading must be read first. MatchColumns keeps
 * no state and reports conflicts as text instead of choosing between them.
 */
#include "import/csv_reader.h"

#include "common/database/text_items.h"

namespace kx {

namespace {

// Their order here gives no precedence: the one that stands first in the heading wins.
constexpr std::string_view kDelimiters = ",;\t";

std::string TrimmedUpper(std::string_view text) { return UpperCase(TrimBlanks(text)); }

// Trims again after the "#" is gone, so "Amount #" becomes "AMOUNT". Just one "#" is dropped.
std::string WithoutHash(std::string_view text) {
  std::string out = TrimmedUpper(text);
  if (!out.empty() && out.back() == '#') out = TrimmedUpper(std::string_view(out).substr(0, out.size() - 1));
  return out;
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace

bool CsvReader::ReadLine() {
  if (!input_.ReadLine(&line_)) return false;
  ++line_number_;
  return true;
}

bool CsvReader::Next(CsvRow* row) {
  if (!ReadLine()) return false;
  row->values.clear();
  // Taken now, since a quoted value may move line_number_ on.
  row->line = line_number_;
  row->line_breaks = 0;
  row->unclosed = false;
  size_t i = 0;
  std::string value;
  // One value a turn. For "ab"cd,e the quoted part gives ab, the bare part adds cd, and the next
  // turn reads e. A delimiter at the line's end leads to one more turn and an empty value.
  for (;;) {
    value.clear();
    if (i < line_.size() && line_[i] == '"') {
      ++i;
      for (;;) {
        const size_t quote = line_.find('"', i);
        if (quote == std::string::npos) {
          value.append(line_, i);
          if (!ReadLine()) {
            row->unclosed = true;
            row->values.push_back(value);
            return true;
          }
          // Added only once another line has arrived, so an unclosed value gets no blank at its
          // end.
          value.push_back(' ');
          ++row->line_breaks;
          i = 0;
          continue;
        }
        value.append(line_, i, quote - i);
        i = quote + 1;
        if (i < line_.size() && line_[i] == '"') {
          value.push_back('"');
          ++i;
          continue;
        }
        break;
      }
    }
    // Up to the delimiter (the first of the heading row decides which).
    const size_t end = delimiter_ != 0 ? line_.find(delimiter_, i) : line_.find_first_of(kDelimiters, i);
    if (end != std::string::npos && delimiter_ == 0) delimiter_ = line_[end];
    value.append(line_, i, end == std::string::npos ? std::string::npos : end - i);
    row->values.push_back(value);
    if (end == std::string::npos) break;
    i = end + 1;
  }
  // Fixes the comma for a heading of one column; otherwise a semicolon in a later row could become
  // the delimiter.
  if (delimiter_ == 0) delimiter_ = ',';
  return true;
}

ColumnMatch MatchColumns(const std::vector<std::string>& headings, const std::vector<FieldDef>& fields) {
  ColumnMatch match;
  std::vector<std::vector<size_t>> columns_of_field(fields.size());
  for (size_t c = 0; c < headings.size(); ++c) {
    const std::string& heading = headings[c];
    std::vector<size_t> found;
    // Stops at the first level that finds anything, so an exact name hides looser matches.
    for (int level = 1; level <= 3 && found.empty(); ++level) {
      for (size_t f = 0; f < fields.size(); ++f) {
        const std::string& name = fields[f].name;
        const bool same = level == 1   ? heading == name
                          : level == 2 ? TrimmedUpper(heading) == TrimmedUpper(name)
                                       : WithoutHash(heading) == WithoutHash(name);
        if (same && !(level > 1 && TrimmedUpper(heading).empty())) found.push_back(f);
      }
    }
    // A heading that fits several fields fills none of them; they may end up in not_named as well.
    match.field_of_column.push_back(found.size() == 1 ? static_cast<int>(found[0]) : -1);
    if (!found.empty()) match.names_a_field = true;
    if (found.empty()) {
      match.left_out.push_back(TrimmedUpper(heading).empty() ? "column " + std::to_string(c + 1) : heading);
    } else if (found.size() == 1) {
      columns_of_field[found[0]].push_back(c);
    } else {
      std::vector<std::string> names;
      for (size_t f : found) names.push_back(fields[f].name);
      match.problems.push_back("column " + std::to_string(c + 1) + " (" + heading + ") names " +
                               std::to_string(found.size()) + " fields, " + Listed(names));
    }
  }
  for (size_t f = 0; f < fields.size(); ++f) {
    const std::vector<size_t>& columns = columns_of_field[f];
    if (columns.empty()) {
      match.not_named.push_back(fields[f].name);
    } else if (columns.size() > 1) {
      std::vector<std::string> numbers, texts;
      for (size_t c : columns) {
        numbers.push_back(std::to_string(c + 1));
        texts.push_back(headings[c]);
        // No column wins, not even one with the exact name.
        match.field_of_column[c] = -1;
      }
      match.problems.push_back("columns " + Listed(numbers) + " (" + Listed(texts) + ")" +
                               (columns.size() == 2 ? " both" : " all") + " name the field " + fields[f].name);
    }
  }
  return match;
}

}  // namespace kx
