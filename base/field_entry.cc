#include "base/field_entry.h"

#include <cstdio>

#include "common/database/field_layout.h"

namespace kx {

namespace {

constexpr std::string_view kNumericCharacters = "09-.++  DEde''\"\"";

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", ((value % 100) + 100) % 100);
  return text;
}

bool IsDittoMark(std::string_view answer) { return answer == "\"" || answer == "'"; }

}  // namespace

std::optional<std::string> AutomaticValue(std::string_view name, const DateTime& now) {
  const std::string yy = TwoDigits(now.year), mm = TwoDigits(now.month), dd = TwoDigits(now.day);
  if (name == "TIME*") return TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  if (name == "DATE*") return mm + "-" + dd + "-" + yy;
  if (name == "YYMMDD*") return yy + mm + dd;
  if (name == "YR*") return yy;
  if (name == "MO*") return mm;
  if (name == "DY*") return dd;
  if (name == "EMPTY*") return std::string(" ");
  return std::nullopt;
}

std::string FieldCharacters(std::string_view name) {
  return std::string(IsNumericField(name) ? kNumericCharacters : kAnyCharacter);
}

std::string EnterField(BaseSession& s, int field) {
  const FieldDef& def = s.layout.fields[static_cast<size_t>(field - 1)];
  if (s.record_buffer.size() < static_cast<size_t>(field)) s.record_buffer.resize(static_cast<size_t>(field));
  std::string& value = s.record_buffer[static_cast<size_t>(field - 1)];

  if (std::optional<std::string> automatic = AutomaticValue(def.name, s.platform.clock.Now())) {
    // What is shown is what is stored: a value longer than its field is cut,
    // a shorter one filled out, so the cursor ends at the end of the field
    // as after a typed answer.
    value = FitToLength(*automatic, def.length);
    s.console.Write(value);
    return *automatic;
  }

  std::string answer =
      s.input.InPlace(InputRequest{.prompt = "", .allowed = FieldCharacters(def.name), .max = def.length});
  if (IsDittoMark(answer)) {
    // The earlier value stays; before any record it is empty and becomes blanks.
    value = FitToLength(value, def.length);
  } else {
    value = FitToLength(answer, def.length);
  }
  // A live record never begins with "/" (deleted) or "\" (end of data): this
  // holds for a repeated key too, such as one taken from a deleted record.
  if (field == 1 && !value.empty() && (value[0] == '/' || value[0] == '\\')) {
    value[0] = '@';
    s.console.Beep();
  }
  return answer;
}

}  // namespace kx
