#include "import/import_reader.h"

#include <algorithm>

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

void RecordReader::Put(int field, std::string_view value, std::string* record) const {
  const size_t length = static_cast<size_t>(layout_.fields[static_cast<size_t>(field)].length);
  std::copy_n(value.data(), std::min(length, value.size()),
              record->data() + layout_.starts[static_cast<size_t>(field)]);
}

ReadOutcome RecordReader::Next(std::string* record) {
  if (format_ == ImportFormat::kDif) return NextDif(record);
  if (!input_.ReadLine(&line_)) return ReadOutcome::kEnd;
  const size_t length = static_cast<size_t>(layout_.record_length);
  record->assign(length, ' ');
  record->push_back('\r');
  if (format_ == ImportFormat::kMailMerge) {
    std::vector<std::string> values = MailMergeValues(line_, layout_.field_count());
    for (int i = 0; i < layout_.field_count(); ++i) Put(i, values[static_cast<size_t>(i)], record);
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
      if (!input_.ReadLine(&line_)) return ReadOutcome::kEnd;
      if (line_ == "BOT") break;
      if (line_ == "EOD") return ReadOutcome::kEnd;
    }
    tuple_search_ = false;
  }
  record->assign(static_cast<size_t>(layout_.record_length), ' ');
  record->push_back('\r');
  for (int i = 0; i < layout_.field_count(); ++i) {
    if (!input_.ReadLine(&line_)) return ReadOutcome::kEndsInsideTuple;
    const size_t comma = line_.find(',');
    const double type = NumericValue(std::string_view(line_).substr(0, comma));
    if (type == 0) {
      std::string number =
          DifNumber(comma == std::string::npos ? std::string_view() : std::string_view(line_).substr(comma + 1));
      // The value indicator ("V") that follows is not needed.
      if (!input_.ReadLine(&line_)) return ReadOutcome::kEndsInsideTuple;
      Put(i, number, record);
    } else if (type == 1) {
      if (!input_.ReadLine(&line_)) return ReadOutcome::kEndsInsideTuple;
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
