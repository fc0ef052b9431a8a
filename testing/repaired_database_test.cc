// A database the repair program mends, opened by the main program: clones of
// the report program and an import's records, each repaired once, opened
// without the index warning, and left byte for byte by a second repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/database/end_markers.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "fix/fix_test_fixture.h"
#include "fix/kx_fix.h"
#include "fix/repair_scan.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

// Record r of a database of these fields: every field holds its letter and
// the record's number, blank-filled; then the carriage return.
std::string NumberedRecord(const std::vector<FieldDef>& fields, int r) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string value = std::string(1, static_cast<char>('A' + i % 26)) + Digits4(r);
    value.resize(static_cast<size_t>(fields[i].length), ' ');
    record += value;
  }
  return record + "\r";
}

// A clone as the report program writes it: its records, then the end line of
// 255 backslashes and CR LF; the index is that line alone. A protected clone
// has each record scrambled with its number and the end line as one text
// with the number after the last record.
void WriteClone(HeadlessMachine& m, const std::string& db, const std::vector<FieldDef>& fields, int records,
                const ScrambleKey& key) {
  std::string data;
  for (int r = 1; r <= records; ++r) {
    std::string record = NumberedRecord(fields, r);
    Scramble(record, static_cast<uint16_t>(r), key);
    data += record;
  }
  std::string end_line = std::string(255, '\\') + "\r\n";
  std::string index_line = end_line;
  Scramble(end_line, static_cast<uint16_t>(records + 1), key);
  Scramble(index_line, 1, key);
  m.WriteFile(db + ".HDR", FormatHeader(fields, key));
  m.WriteFile(db + ".DTA", data + end_line);
  m.WriteFile(db + ".INX", index_line);
}

std::vector<FieldDef> Fields(std::initializer_list<int> lengths) {
  std::vector<FieldDef> fields;
  for (int length : lengths) fields.push_back({"F" + std::to_string(fields.size() + 1), length});
  return fields;
}

TEST(KxFix, ARepairedDatabaseOpensCleanAndASecondRunChangesNothing) {
  // A clone's end line spans several records when they are shorter than
  // it; the records of an import are as long as a header allows.
  std::vector<FieldDef> widest_fields;
  for (int i = 1; i <= kMaxFields; ++i) widest_fields.push_back({"F" + std::to_string(i), 65});
  struct Case {
    const char* what;
    std::string name;      // on drive A
    std::string code;      // empty: not protected
    std::vector<FieldDef> fields;
    int records;
    bool imported;         // by the import program, else a clone
  };
  const Case cases[] = {
      {"a clone with R = 31", "CLONE", "", Fields({20, 10}), 400, false},
      {"a protected clone with R = 31", "CLONE!", "Key-9", Fields({20, 10}), 400, false},
      {"a clone with R = 100", "CLONE", "", Fields({30, 20, 49}), 50, false},
      {"an import with R = 2,666", "WIDE", "", widest_fields, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    const std::string db = "A:" + c.name;
    const ScrambleKey key = DeriveKey(c.code);
    const Layout layout = MakeLayout(c.fields);
    if (c.imported) {
      m.WriteFile(db + ".HDR", FormatHeader(c.fields, key));
      m.WriteFile(db + ".INX", std::string(255, '\\'));
      std::string text;
      for (int r = 1; r <= c.records; ++r) {
        std::string record = NumberedRecord(c.fields, r);
        text += record.substr(0, record.size() - 1) + "\r\n";
      }
      m.WriteFile("B:IN.TXT", text);
      ASSERT_EQ(m.RunLines(KxImpor, "b\nin.txt\na\n" + c.name + "\n2\n"), 0) << m.line_console.transcript();
    } else {
      WriteClone(m, db, c.fields, c.records, key);
    }
    const std::string answers = "A\n" + c.name + "\n" + (c.code.empty() ? "" : c.code + "\n");

    size_t from = m.line_console.Lines().size();
    ASSERT_EQ(m.RunLines(KxFix, answers), 0);
    Lines all = m.line_console.Lines();
    Lines run(all.begin() + static_cast<long>(from), all.end());
    const std::string marker_at = "Endfile written at #" + std::string(" ") + std::to_string(c.records + 1);
    EXPECT_EQ(Between(run, "Scanning " + db + ".DTA...", "Building new index..."),
              (Lines{"Scanning " + db + ".DTA...", "No fixes were necessary", marker_at, ""}));
    EXPECT_EQ(Between(run, " " + std::to_string(c.records) + " index records created.", ""),
              Lines{" " + std::to_string(c.records) + " index records created."});

    // The records are kept and the end marker stands where the data ended.
    RecordFile data;
    data.Open(m.drives, db, ".DTA", static_cast<size_t>(layout.record_size()), key);
    for (int r = 1; r <= c.records; ++r) ASSERT_EQ(data.Read(r), NumberedRecord(c.fields, r)) << r;
    EXPECT_EQ(data.Read(c.records + 1), RepairEndMarker(static_cast<size_t>(layout.record_size())));
    data.Close();
    RecordFile index;
    index.Open(m.drives, db, ".INX", static_cast<size_t>(layout.entry_size), key);
    EXPECT_EQ(CountRecords(index), c.records);
    EXPECT_EQ(index.SizeBytes(), static_cast<uint64_t>((c.records + 1) * layout.entry_size)) << "no entry past the end";
    index.Close();

    // A second run changes no byte.
    const auto repaired = Folder(m, 'A');
    from = m.line_console.Lines().size();
    ASSERT_EQ(m.RunLines(KxFix, answers), 0);
    all = m.line_console.Lines();
    run = Lines(all.begin() + static_cast<long>(from), all.end());
    EXPECT_EQ(Between(run, "Scanning " + db + ".DTA...", "Building new index..."),
              (Lines{"Scanning " + db + ".DTA...", ""}));
    EXPECT_EQ(Folder(m, 'A'), repaired);

    // The main program opens it without the index warning.
    const std::string code = c.code.empty() ? "" : c.code + "{ENTER}";
    const RunResult opened = m.Run(RunKxBase, "a{ENTER}" + c.name + "{ENTER}" + code);
    EXPECT_EQ(m.console.RowText(1), db + ": " + std::to_string(c.records) + " Records") << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), "Your Command:");
    EXPECT_EQ(m.console.Dump().find("INDEX appears"), std::string::npos);
    EXPECT_TRUE(opened.keys_ran_out);
  }
}

}  // namespace
}  // namespace kx
