#include <string>

#include "base/commands.h"
#include "base/record_commands.h"
#include "base/record_form.h"
#include "base/record_search.h"
#include "base/sound_code.h"
#include "common/database/field_layout.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"

namespace kx {

namespace {

enum class Mode { kPrefix, kScan, kSound };

struct Search {
  int field = 0;
  Mode mode = Mode::kPrefix;
  std::string text;     // upper case, without the mode character
  std::string pretest;  // what the field's two index characters must show
  int resume = 1;       // the index position the next candidate is looked for from
};

Search MakeSearch(int field, const std::string& answer) {
  Search search{field};
  search.text = answer;
  if (!answer.empty() && answer[0] == '?') {
    search.mode = Mode::kSound;
    search.text = answer.substr(1);
  } else if (!answer.empty() && answer[0] == '>') {
    search.mode = Mode::kScan;
    search.text = answer.substr(1);
  }
  search.pretest = search.text.substr(0, search.mode == Mode::kSound ? 1 : 2);
  return search;
}

char ModeCharacter(Mode mode) { return mode == Mode::kSound ? '?' : mode == Mode::kScan ? '>' : '\0'; }

bool Matches(const Search& search, const std::string& value) {
  switch (search.mode) {
    case Mode::kPrefix: return value.compare(0, search.text.size(), search.text) == 0;
    case Mode::kScan: return value.find(search.text) != std::string::npos;
    case Mode::kSound: return SoundCode(value.substr(0, search.text.size())) == SoundCode(search.text);
  }
  return false;
}

// The next record of the search, read into the record buffer: its position,
// or 0 when there is none or Escape was typed. Every candidate is read, but
// only the searched field of each is looked at; the record buffer is filled
// once, from the match or, when none matches, from the last candidate read.
int NextMatch(BaseSession& s, Search& search) {
  const size_t at = static_cast<size_t>(2 * search.field - 2);
  const size_t start = static_cast<size_t>(s.layout.starts[static_cast<size_t>(search.field - 1)]);
  const int length = s.layout.fields[static_cast<size_t>(search.field - 1)].length;
  std::string candidate;
  auto settle = [&](int position) {
    if (!candidate.empty()) s.record_buffer = SplitRecord(s.layout, candidate);
    return position;
  };
  for (int p = search.resume; p <= s.record_count; ++p) {
    if (EscapeTyped(s.console)) return settle(0);
    std::string entry = s.ReadEntry(p);
    if (search.mode != Mode::kScan && !PretestPasses(entry, at, search.pretest)) continue;
    search.resume = p + 1;
    candidate = s.ReadRecord(EntryRecordNumber(entry));
    std::string_view field = start < candidate.size() ? std::string_view(candidate).substr(start) : "";
    if (Matches(search, UpperCase(FitToLength(field, length)))) return settle(p);
  }
  search.resume = s.record_count + 1;
  return settle(0);
}

}  // namespace

void FindCommand(BaseSession& s) {
  Console& con = s.console;
  for (;;) {
    ClearScreen(con);
    ShowLabels(s);
    std::string name = s.input.AskFieldName("FIELD TO SEARCH:");
    if (name.empty()) return;
    int field = LookupField(s, name);
    if (field == 0) {
      s.input.Message("FIELD UNKNOWN.");
      continue;
    }
    const FieldDef& def = s.layout.fields[static_cast<size_t>(field - 1)];
    WriteAt(con, 24, 1, ">xxx(scan full field)  ?xxx(soundex)");
    std::string answer = s.input.Ask(InputRequest{
        .prompt = "Look for:", .allowed = std::string(kAnyCharacter), .min = 1, .max = def.length, .upper = true});
    Search search = MakeSearch(field, answer);

    for (;;) {
      WriteAt(con, 24, 1, "Press [Esc] to abort.                  ");
      std::string finding = "FINding " + std::string(ShownName(def.name)) + "=";
      if (char c = ModeCharacter(search.mode)) finding.push_back(c);
      WriteAt(con, 25, 1, FitLine(finding + search.text, "", s.width() - 1));
      int p = NextMatch(s, search);
      if (p == 0) {
        NotFound(s, std::string(ShownName(def.name)) + "=" + search.text);
        break;
      }
      s.current_position = p;
      ShowBuffer(s, p);
      if (s.input.AskWithPause("'S' to Stop, or", "SSss", 1, true) == "S") break;
    }
  }
}

}  // namespace kx
