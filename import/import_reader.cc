#include "import/import_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/database/numeric_value.h"
#include "common/database/shortest_number.h"
#include "common/database/text_items.h"

namespace kx {

namespace {

// Values shown in messages are cut to this many characters.
constexpr size_t kShownLength = 30;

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


bool IsBlankText(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A DIF number cell's value: blanks, an optional sign, digits with an
// optional point and decimals, an optional exponent; or nothing (0).
bool IsDifNumberText(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return true;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// The length of the UTF-8 character that starts at `at`.
size_t CharacterLength(std::string_view bytes, size_t at) {
  const unsigned char b = static_cast<unsigned char>(bytes[at]);
  const size_t length = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return std::min(length, bytes.size() - at);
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


void ChangeCount::Add(int line, std::string_view field, int times) {
  if (count == 0) {
    first_line = line;
    first_field = std::string(field);
  }
  count += times;
}

// The first value of a column that shows a decimal point, and the first
// that shows a decimal comma.
struct RecordReader::DecimalEvidence {
  int point_line = 0;
  std::string point_text;
  int comma_line = 0;
  std::string comma_text;
};

RecordReader::RecordReader(LineSource& input, ImportFormat format, const Layout& layout, TextCharset charset)
    : input_(input),
      format_(format),
      layout_(layout),
      charset_(charset),
      decoder_(charset),
      shown_decoder_(charset),
      evidence_(layout.fields.size()) {}

RecordReader::~RecordReader() = default;

bool RecordReader::ReadLine() {
  if (!given_back_.empty()) {
    line_ = std::move(given_back_.front());
    given_back_.pop_front();
  } else if (!input_.ReadLine(&line_)) {
    return false;
  }
  ++line_number_;
  return true;
}

void RecordReader::UnreadLine() {
  given_back_.push_front(line_);
  --line_number_;
}

std::string RecordReader::Decode(std::string_view bytes, int line) {
  if (charset_ == TextCharset::kCp437) return std::string(bytes);
  const int before = decoder_.replaced();
  std::string text = decoder_.Decode(bytes);
  if (decoder_.replaced() > before) changes_.replaced.Add(line, {}, decoder_.replaced() - before);
  return text;
}

std::string RecordReader::Shown(std::string_view bytes) {
  std::string text = charset_ == TextCharset::kCp437 ? std::string(bytes) : shown_decoder_.Decode(bytes);
  text = std::string(TrimBlanks(text));
  if (text.size() > kShownLength) text = text.substr(0, kShownLength) + "...";
  return text;
}

void RecordReader::Problem(int line, std::string text) { problems_.push_back({line, std::move(text)}); }

std::vector<ImportProblem> RecordReader::problems() const {
  std::vector<ImportProblem> sorted = problems_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const ImportProblem& a, const ImportProblem& b) {
    return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
  });
  return sorted;
}

namespace {

// Writes `text` into field `field` of `record`, cut to the field, the rest
// of the field blank.
void Place(const Layout& layout, int field, std::string_view text, char* record) {
  const size_t length = static_cast<size_t>(layout.fields[static_cast<size_t>(field)].length);
  char* at = record + layout.starts[static_cast<size_t>(field)];
  const size_t n = std::min(length, text.size());
  std::copy_n(text.data(), n, at);
  std::fill(at + n, at + length, ' ');
}

}  // namespace

void RecordReader::PutText(int field, std::string_view text, int line, std::string* record) {
  const FieldDef& def = layout_.fields[static_cast<size_t>(field)];
  Place(layout_, field, text, record->data());
  const size_t length = static_cast<size_t>(def.length);
  if (text.size() > length && !IsBlankText(text.substr(length))) changes_.cut.Add(line, def.name);
}

bool RecordReader::PutFittedNumber(int field, std::string_view number, std::string_view as_read, bool blank_first,
                                   int line, std::string* record) {
  const FieldDef& def = layout_.fields[static_cast<size_t>(field)];
  std::optional<std::string> fitted = FitNumber(number, static_cast<size_t>(def.length), blank_first);
  if (!fitted) {
    Problem(line, std::string(TrimBlanks(as_read)) + " does not fit " + def.name + " (" + std::to_string(def.length) +
                      " characters)");
    return false;
  }
  if (TrimBlanks(*fitted) != TrimBlanks(number)) changes_.rounded.Add(line, def.name);
  Place(layout_, field, *fitted, record->data());
  return true;
}

// A value in the typed form: as it stands, but a number too long for its
// field is rounded to fit, never cut; one whose whole part cannot fit is a
// problem.
void RecordReader::PutTypedNumber(int field, std::string_view value, int line, std::string* record) {
  const FieldDef& def = layout_.fields[static_cast<size_t>(field)];
  if (value.size() > static_cast<size_t>(def.length)) {
    const std::string_view trimmed = TrimBlanks(value);
    if (IsPlainNumber(trimmed)) {
      PutFittedNumber(field, trimmed, trimmed, false, line, record);
      return;
    }
    if (!FitNumber(ShortestNumber(NumericValue(value)), static_cast<size_t>(def.length), false)) {
      Problem(line, std::string(trimmed) + " does not fit " + def.name + " (" + std::to_string(def.length) +
                        " characters)");
      return;
    }
  }
  PutText(field, value, line, record);
}

void RecordReader::PutValue(int field, std::string_view bytes, int line, std::string* record) {
  const FieldDef& def = layout_.fields[static_cast<size_t>(field)];
  if (!IsNumericField(def.name)) {
    PutText(field, Decode(bytes, line), line, record);
    return;
  }
  const bool typed = IsTypedNumberText(bytes);
  if (typed) {
    PutTypedNumber(field, bytes, line, record);
    // Only a value with a separator in it can read otherwise in its column.
    if (TrimBlanks(bytes).find_first_of(".' \"") == std::string_view::npos) return;
  }
  NumberReadings readings = ReadSpreadsheetNumber(bytes, charset_);
  if (!readings.any()) {
    if (!typed) Problem(line, def.name + " '" + Shown(bytes) + "' is not a number");
    return;
  }
  DecimalEvidence& evidence = evidence_[static_cast<size_t>(field)];
  if (readings.shows_point() && evidence.point_line == 0) {
    evidence.point_line = line;
    evidence.point_text = Shown(bytes);
  }
  if (readings.shows_comma() && evidence.comma_line == 0) {
    evidence.comma_line = line;
    evidence.comma_text = Shown(bytes);
  }
  std::optional<double> typed_value;
  if (typed) {
    typed_value = NumericValue(bytes);
    const auto same = [&](const std::optional<std::string>& reading) {
      return !reading || NumericValue(*reading) == *typed_value;
    };
    if (same(readings.point) && same(readings.comma)) return;
  }
  pending_.push_back({records_ + 1, field, line, std::move(readings), typed_value, Shown(bytes)});
}

void RecordReader::MendFirstCharacter(int line, std::string* record) {
  if (!record->empty() && ((*record)[0] == '/' || (*record)[0] == '\\')) {
    (*record)[0] = '@';
    changes_.mended.Add(line);
  }
}

ReadOutcome RecordReader::Next(std::string* record) {
  ReadOutcome outcome = format_ == ImportFormat::kDif   ? NextDif(record)
                        : format_ == ImportFormat::kCsv ? NextCsv(record)
                                                        : NextLine(record);
  if (outcome == ReadOutcome::kRecord) ++records_;
  return outcome;
}

ReadOutcome RecordReader::NextLine(std::string* record) {
  if (!ReadLine()) return ReadOutcome::kEnd;
  const int line = line_number_;
  record->assign(static_cast<size_t>(layout_.record_length), ' ');
  record->push_back('\r');
  if (format_ == ImportFormat::kMailMerge) {
    const int count = std::max(layout_.field_count(), static_cast<int>(std::count(line_.begin(), line_.end(), ',')) + 1);
    const std::vector<std::string> values = MailMergeValues(line_, count);
    for (int i = 0; i < count; ++i) {
      const std::string& value = values[static_cast<size_t>(i)];
      if (i < layout_.field_count()) {
        PutValue(i, value, line, record);
      } else if (!IsBlankText(value)) {
        changes_.extra.Add(line);
      }
    }
  } else {
    // Each field is as many characters of the line as it is long.
    size_t at = 0;
    for (int i = 0; i < layout_.field_count(); ++i) {
      const size_t begin = at;
      const size_t length = static_cast<size_t>(layout_.fields[static_cast<size_t>(i)].length);
      if (charset_ == TextCharset::kCp437) {
        at = std::min(at + length, line_.size());
      } else {
        for (size_t n = 0; n < length && at < line_.size(); ++n) at += CharacterLength(line_, at);
      }
      PutValue(i, std::string_view(line_).substr(begin, at - begin), line, record);
    }
    if (!IsBlankText(std::string_view(line_).substr(at))) changes_.extra.Add(line);
  }
  MendFirstCharacter(line, record);
  return ReadOutcome::kRecord;
}

// The export program's DIF files begin with two heading rows: the field
// names, then a ruler of "=" as long as each field. Read as records they
// would put the names into the fields (and a name is no number for a "#"
// field), so the two are skipped when they are exactly that. Called after
// the first tuple's "BOT"; true when they were skipped (the next tuple is
// still to be found), false with every line read ahead given back.
bool RecordReader::SkipDifHeadingRows() {
  std::vector<std::string> ahead;
  const auto next = [&](std::string* line) {
    if (!ReadLine()) return false;
    ahead.push_back(line_);
    *line = line_;
    return true;
  };
  TextDecoder decoder(charset_);
  // A tuple of text cells, one per field, each the name (or the ruler) of
  // its field, and no cell after them.
  const auto heading_row = [&](bool ruler) {
    std::string type, value;
    for (const FieldDef& f : layout_.fields) {
      if (!next(&type) || type != "1,0" || !next(&value)) return false;
      std::string text = DifText(value);
      if (charset_ != TextCharset::kCp437) text = decoder.Decode(text);
      if (text != (ruler ? std::string(static_cast<size_t>(f.length), '=') : f.name)) return false;
    }
    return next(&type) && !type.starts_with("0,") && !type.starts_with("1,");
  };
  std::string bot;
  const bool skipped = heading_row(false) && ahead.back() == "-1,0" && next(&bot) && bot == "BOT" &&
                       heading_row(true);
  // What follows the ruler (the next tuple's "-1,0") is read as usual.
  const size_t kept = skipped ? ahead.size() - 1 : 0;
  given_back_.insert(given_back_.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(kept), ahead.end());
  line_number_ -= static_cast<int>(ahead.size() - kept);
  if (skipped) changes_.heading_rows = 2;
  return skipped;
}

ReadOutcome RecordReader::NextDif(std::string* record) {
  for (bool first = records_ == 0 && !dif_headings_checked_; tuple_search_; first = false) {
    for (;;) {
      // A file that ends between tuples ends the import as "EOD" would.
      if (!ReadLine()) return ReadOutcome::kEnd;
      if (line_ == "BOT") break;
      if (line_ == "EOD") return ReadOutcome::kEnd;
    }
    tuple_search_ = false;
    if (first) {
      dif_headings_checked_ = true;
      tuple_search_ = SkipDifHeadingRows();
    }
  }
  const int tuple_line = line_number_;
  record->assign(static_cast<size_t>(layout_.record_length), ' ');
  record->push_back('\r');
  const auto ends_inside = [&] {
    Problem(0, "ends inside a tuple");
    return ReadOutcome::kEndsInsideTuple;
  };
  bool whole = true;
  for (int i = 0; i < layout_.field_count(); ++i) {
    if (!ReadLine()) return ends_inside();
    const int cell_line = line_number_;
    const size_t comma = line_.find(',');
    const double type = NumericValue(std::string_view(line_).substr(0, comma));
    if (type == 0) {
      const std::string cell = comma == std::string::npos ? "" : line_.substr(comma + 1);
      if (IsDifNumberText(cell)) {
        PutFittedNumber(i, DifNumber(cell), cell, true, cell_line, record);
      } else {
        Problem(cell_line, layout_.fields[static_cast<size_t>(i)].name + " '" + Shown(cell) + "' is not a number");
      }
      // The value indicator ("V") that follows is not needed.
      if (!ReadLine()) return ends_inside();
    } else if (type == 1) {
      if (!ReadLine()) return ends_inside();
      PutValue(i, DifText(line_), cell_line, record);
    } else {
      whole = false;  // the tuple ends early; its fields left are blank
      break;
    }
  }
  if (whole) SkipExtraDifCells();
  tuple_search_ = true;
  MendFirstCharacter(tuple_line, record);
  return ReadOutcome::kRecord;
}

// The cells of a tuple past the last field: left out, and counted unless
// blank.
void RecordReader::SkipExtraDifCells() {
  for (;;) {
    if (!ReadLine()) return;
    if (!line_.starts_with("0,") && !line_.starts_with("1,")) {
      UnreadLine();
      return;
    }
    const bool text = line_[0] == '1';
    const int cell_line = line_number_;
    if (!ReadLine()) return;
    if (!text || !IsBlankText(DifText(line_))) changes_.extra.Add(cell_line);
  }
}

ReadOutcome RecordReader::NextCsv(std::string* record) {
  if (!csv_) csv_ = std::make_unique<CsvReader>(input_);
  if (!csv_heading_read_) {
    csv_heading_read_ = true;
    if (!csv_->Next(&row_)) return ReadOutcome::kEnd;
    std::vector<std::string> headings;
    for (const std::string& value : row_.values) headings.push_back(Decode(value, row_.line));
    columns_ = MatchColumns(headings, layout_.fields);
    if (!columns_.names_a_field) return ReadOutcome::kNoColumns;
    for (std::string& problem : columns_.problems) Problem(row_.line, problem);
    if (row_.unclosed) Problem(row_.line, "a quoted value runs to the end of the file");
  }
  if (!csv_->Next(&row_)) return ReadOutcome::kEnd;
  record->assign(static_cast<size_t>(layout_.record_length), ' ');
  record->push_back('\r');
  for (size_t c = 0; c < row_.values.size(); ++c) {
    if (c < columns_.field_of_column.size()) {
      const int field = columns_.field_of_column[c];
      if (field >= 0) PutValue(field, row_.values[c], row_.line, record);
    } else if (!IsBlankText(row_.values[c])) {
      changes_.extra.Add(row_.line);
    }
  }
  if (row_.line_breaks > 0) changes_.line_breaks.Add(row_.line, {}, row_.line_breaks);
  if (row_.unclosed) Problem(row_.line, "a quoted value runs to the end of the file");
  MendFirstCharacter(row_.line, record);
  return ReadOutcome::kRecord;
}

std::vector<int> RecordReader::SettleNumbers(const std::function<char*(int record)>& record_at) {
  std::vector<int> written;
  std::vector<int> mark(layout_.fields.size(), '.');
  for (size_t f = 0; f < evidence_.size(); ++f) {
    const DecimalEvidence& e = evidence_[f];
    if (e.point_line != 0 && e.comma_line != 0) {
      const bool comma_later = e.comma_line >= e.point_line;
      const std::string later = comma_later ? "'" + e.comma_text + "' has a decimal comma"
                                            : "'" + e.point_text + "' has a decimal point";
      const std::string earlier = comma_later
                                      ? "line " + std::to_string(e.point_line) + " '" + e.point_text + "' a decimal point"
                                      : "line " + std::to_string(e.comma_line) + " '" + e.comma_text + "' a decimal comma";
      Problem(std::max(e.point_line, e.comma_line), layout_.fields[f].name + " " + later + ", " + earlier);
      mark[f] = 0;
    } else if (e.comma_line != 0) {
      mark[f] = ',';
    }
  }
  for (const PendingNumber& p : pending_) {
    const FieldDef& def = layout_.fields[static_cast<size_t>(p.field)];
    const int column_mark = mark[static_cast<size_t>(p.field)];
    if (column_mark == 0) continue;  // a problem already
    const std::optional<std::string>& reading = column_mark == ',' ? p.readings.comma : p.readings.point;
    if (!reading) {
      if (!p.typed) Problem(p.line, def.name + " '" + p.shown + "' is not a number");
      continue;
    }
    if (p.typed && NumericValue(*reading) == *p.typed) continue;
    const std::optional<std::string> fitted = FitNumber(*reading, static_cast<size_t>(def.length), false);
    if (!fitted) {
      Problem(p.line, p.shown + " does not fit " + def.name + " (" + std::to_string(def.length) + " characters)");
      continue;
    }
    if (*fitted != *reading) changes_.rounded.Add(p.line, def.name);
    char* record = record_at(p.record);
    if (record == nullptr) continue;
    Place(layout_, p.field, *fitted, record);
    if (written.empty() || written.back() != p.record) written.push_back(p.record);
  }
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  return written;
}

}  // namespace kx
