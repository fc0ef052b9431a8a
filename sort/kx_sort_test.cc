#include "sort/kx_sort.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/scrambler.h"
#include "platform/files/database_lock.h"
#include "platform/files/mapped_file.h"
#include "sort/sort_key.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/key_classes.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Values = std::vector<std::string>;

// A database written straight into the machine's files, with an old index
// in record order, and the context a hand-over to the sort would bring.
struct Db {
  std::string name;
  Layout layout;
  ScrambleKey key;
  std::vector<Values> records;  // field values; empty: a deleted record
  std::string old_index;

  std::string Record(int r) const {
    const Values& v = records[static_cast<size_t>(r - 1)];
    return v.empty() ? DeletedRecord(layout) : JoinRecord(layout, v);
  }
};

Db MakeDb(HeadlessMachine& m, const std::string& name, const std::vector<FieldDef>& fields,
          const std::vector<Values>& records, const std::string& access_code = "") {
  Db db{name, MakeLayout(fields), DeriveKey(access_code), records, ""};
  WriteSampleDatabase(m, name, fields, records, access_code);
  db.old_index = m.ReadFile(name + ".INX");
  m.context = HandedContext(name, fields, static_cast<int>(std::min<size_t>(records.size(), 9999)), access_code,
                            HandOverMark::kPlain);
  return db;
}

// The data record numbers of the index in order. Every entry must be the
// entry of its record, and the index must end with the sort's end marker.
std::vector<int> IndexOrder(const HeadlessMachine& m, const Db& db) {
  std::string bytes = m.ReadFile(db.name + ".INX");
  const size_t e = static_cast<size_t>(db.layout.entry_size);
  std::vector<int> order;
  for (size_t p = 1; p * e <= bytes.size(); ++p) {
    std::string entry = bytes.substr((p - 1) * e, e);
    Unscramble(entry, static_cast<uint16_t>(p), db.key);
    if (entry[0] == '\\') {
      EXPECT_EQ(entry, "\\\\\\" + std::string(e - 3, ' '));
      EXPECT_EQ(bytes.size(), p * e) << "bytes after the end marker";
      return order;
    }
    int r = EntryRecordNumber(entry);
    EXPECT_EQ(entry, BuildIndexEntry(db.layout, SplitRecord(db.layout, db.Record(r)), r)) << "entry " << p;
    order.push_back(r);
  }
  ADD_FAILURE() << "index without end marker";
  return order;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// One sort field answer and its order, as typed.
std::string Field(const std::string& answer, char order = 'A') {
  return answer + "{ENTER}" + std::string(1, order) + "{ENTER}";
}
// The end of the dialogue, the work drive and the closing choice.
std::string Finish(char drive = 'A', char choice = 'Q') {
  return "{ENTER}" + std::string(1, drive) + "{ENTER}" + std::string(1, choice) + "{ENTER}";
}

std::vector<FieldDef> PeopleFields() { return {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 6}}; }

std::vector<Values> People() {
  return {
      {"smith", "Boston", "12.5"},  {"Jones", "Austin", "-3"},  {},  // deleted
      {"adams", "Boston", "7"},     {"Zorn", "Austin", "100"},  {"baker", "Chicago", "7"},
  };
}

TEST(KxSort, SortsOnOneFieldAndHandsBackToTheMainProgram) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  RunResult r = m.Run(RunKxSort, Field("NAME") + Finish('A', 'F'));
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(r.exit.target, "KX-BASE");
  // Case of a-z is ignored; the deleted record (slashes) comes first.
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{3, 4, 6, 2, 1, 5}));
  EXPECT_EQ(m.context.record_length, -24);
  EXPECT_EQ(m.context.record_count, 6);
  EXPECT_EQ(m.console.RowText(13).substr(26), "Transferring to KX-BASE...");
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
  EXPECT_FALSE(std::filesystem::exists(m.DrivePath('A') / "PEOPLE.INX.new~"));
}

TEST(KxSort, DataFileEndingWithoutEndMarker) {
  // A newly defined database has an empty data file; a damaged one may have
  // lost its end marker. The end of the file ends the data.
  struct Case {
    const char* what;
    size_t records_kept;
    std::vector<int> order;
  } cases[] = {{"empty data file", 0, {}}, {"two records, no end marker", 2, {2, 1}}};
  for (const Case& c : cases) {
    HeadlessMachine m;
    Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), {{"zed", "X", "1"}, {"amy", "Y", "2"}});
    m.WriteFile("A:PEOPLE.DTA", m.ReadFile("A:PEOPLE.DTA").substr(0, c.records_kept * 25));
    db.records.resize(c.records_kept);
    RunResult r = m.Run(RunKxSort, Field("NAME") + Finish('A', 'F'));
    ASSERT_FALSE(r.keys_ran_out) << c.what << "\n" << m.console.Dump();
    EXPECT_EQ(IndexOrder(m, db), c.order) << c.what;
    EXPECT_EQ(m.context.record_count, static_cast<int16_t>(c.records_kept)) << c.what;
  }
}

TEST(KxSort, PendingKeystrokesAnswerTheQuestions) {
  // Keys left by the previous program ("/" is Enter) answer the questions.
  HeadlessMachine m;
  Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  m.context.pending_keys = "CITY/D/AM/A//B/L/";
  RunResult r = m.Run(RunKxSort);
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(r.exit.target, "KX-PRINT");
  // City descending, then amount ascending.
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{6, 4, 1, 2, 5, 3}));
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
}

TEST(KxSort, DialogueScreen) {
  HeadlessMachine m;
  std::vector<FieldDef> fields;
  for (int i = 1; i <= 25; ++i) fields.push_back({"FIELD" + std::to_string(i), 3});
  MakeDb(m, "A:WIDE", fields, {});
  RunResult r = m.Run(RunKxSort, Field("FIELD22", 'D') + Field("FIELD1"));
  ASSERT_TRUE(r.keys_ran_out);
  // Fields 1-21 at rows 3-23; field 22 opens the second column at row 2.
  EXPECT_EQ(m.console.Row(3).substr(0, 6), "FIELD1");
  EXPECT_EQ(m.console.Row(23).substr(0, 7), "FIELD21");
  EXPECT_EQ(m.console.Row(2).substr(40, 7), "FIELD22");
  EXPECT_EQ(m.console.Row(5).substr(40, 7), "FIELD25");
  // The choices marked beside their fields.
  EXPECT_EQ(m.console.Row(2).substr(58, 5), "\x11 1 D");
  EXPECT_EQ(m.console.Row(3).substr(18, 5), "\x11 2 A");
  // The question: its number with a blank before it, an underscore field.
  EXPECT_EQ(m.console.RowText(25), "SORT FIELD # 3:" + std::string(18, '_'));
}

TEST(KxSort, NamesLongerThanTwelveAreListedCut) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:ODD", {{"CUSTOMERNAMEANDADDRESS", 5}, {std::string(3000, 'Q'), 3}}, {{"b", "1"}, {"a", "2"}});
  RunResult r = m.Run(RunKxSort, Field("QQQQQQQQQQQQQQ"));
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(3), "CUSTOMERNAME");
  EXPECT_EQ(m.console.RowText(4), "QQQQQQQQQQQQ      \x11 1 A");
  EXPECT_EQ(m.console.RowText(5), "");
}

TEST(KxSort, NumericFieldsAndTheRecordNumberRule) {
  // -5, 0, abc and 2.5 sort as -5, then the two zeros, then 2.5. Records
  // with equal parts follow their numbers low byte first: 256, 1, 257.
  HeadlessMachine m;
  std::vector<Values> records(300, Values{"9"});
  records[0] = {"0"};
  records[255] = {"0"};
  records[256] = {"0"};
  records[9] = {"-5"};
  records[19] = {"2.5"};
  records[29] = {"abc"};
  Db db = MakeDb(m, "A:NUMS", {{"N#", 5}}, records);
  RunResult r = m.Run(RunKxSort, Field("N#") + Finish());
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  std::vector<int> order = IndexOrder(m, db);
  ASSERT_EQ(order.size(), 300u);
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{10, 256, 1, 257, 30, 20}));
}

TEST(KxSort, SubstringAnswers) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:SUBS", {{"NAME", 6}, {"ZIP", 5}},
                 {{"xxCzz", "90210"}, {"xxAyy", "10001"}, {"xxBaa", "55555"}, {"aaAyz", "55554"}});
  // NAME,3,2 sorts on characters 3 and 4 of NAME (records 2 and 4 tie on
  // them); ZIP,5,9 reaches past the end of the record and still sorts on its
  // one character, descending: record 4 before record 2.
  RunResult r = m.Run(RunKxSort, Field("NAME,3,2") + Field("ZIP,5,9", 'D') + Finish());
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{4, 2, 3, 1}));
}

TEST(KxSort, RefusedAnswersSayNotFoundAndPassNothingOn) {
  struct Case {
    const char* answer;
    int beeps;  // a refused substring form beeps for the form and for the lookup
  } cases[] = {
      {"NAME,0,2", 2}, {"NAME,3,0", 2}, {"NAME,68,2", 2}, {"NAME,3", 2}, {"XYZ", 1}, {"name", 1},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    Db db = MakeDb(m, "A:SUBS", {{"NAME", 6}, {"ZIP", 5}}, {{"xxCzz", "1"}, {"yyAyy", "2"}, {"zzBaa", "3"}});
    RunResult r = m.Run(RunKxSort, std::string(c.answer) + "{ENTER}");
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), "NOT FOUND. Press (ENTER):_") << c.answer;
    EXPECT_EQ(m.console.beeps(), c.beeps) << c.answer;
    // The same question again; the next answer sorts on the whole field
    // (characters 3 on would give 2, 3, 1).
    r = m.Run(RunKxSort, std::string(c.answer) + "{ENTER}{ENTER}" + Field("NAME") + Finish());
    ASSERT_FALSE(r.keys_ran_out) << c.answer;
    EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{1, 2, 3})) << c.answer;
  }
}

TEST(KxSort, SecondPassAfterNoFieldStartsAfresh) {
  // An empty first answer asks for the work drive and starts again; the
  // second pass has its own key length and its own work file, and no work
  // file is left behind.
  HeadlessMachine m;
  Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  m.platform.memory_budget = 0;  // every key in the work file
  RunResult r = m.Run(RunKxSort, "{ENTER}B{ENTER}" + Field("NAME", 'D') + Finish('A'));
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{5, 1, 2, 6, 4, 3}));
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
}

// The order the sort must give, worked out from the field values alone.
std::vector<int> ExpectedOrder(const Db& db, const std::vector<SortField>& fields) {
  const int n = static_cast<int>(db.records.size());
  auto part = [&](int r, const SortField& f) {
    std::string record = db.Record(r).substr(0, static_cast<size_t>(db.layout.record_length));
    std::string s;
    const int w = f.width < 0 ? -f.width : f.width;
    for (int i = 0; i < w; ++i) {
      size_t p = static_cast<size_t>(f.start - 1 + i);
      s.push_back(p < record.size() ? record[p] : ' ');
    }
    return s;
  };
  auto compare = [&](int a, int b) {
    for (const SortField& f : fields) {
      int c = 0;
      if (f.width < 0) {
        float x = static_cast<float>(NumericValue(part(a, f))), y = static_cast<float>(NumericValue(part(b, f)));
        c = x < y ? -1 : (x > y ? 1 : 0);
      } else {
        std::string x = part(a, f), y = part(b, f);
        for (size_t i = 0; i < x.size() && c == 0; ++i) {
          auto up = [](char ch) { return static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); };
          c = up(x[i]) < up(y[i]) ? -1 : (up(x[i]) > up(y[i]) ? 1 : 0);
        }
      }
      if (c != 0) return f.ascending ? c < 0 : c > 0;
    }
    return std::make_pair(a % 256, a / 256) < std::make_pair(b % 256, b / 256);
  };
  std::vector<int> order = Range(1, n);
  std::sort(order.begin(), order.end(), compare);
  return order;
}

// Many random databases and sort answers, with memory so small that most keys
// live in the work file: the index must list the records in the order worked
// out independently from their values.
TEST(KxSort, RandomDatabasesSortLikeAnIndependentOrdering) {
  std::mt19937 rng(2024);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* numbers[] = {"-5", "0", "abc", "2.5", "-0.001", "1e3", "  17", "-100.375", "-100.25", "99999",
                           "3.14159", "-2", "12a", "", "0.5", "-7.5e2", "1234.56", "1234.99", "-1234.56"};
  for (int round = 0; round < 40; ++round) {
    HeadlessMachine m("ABCD");
    std::vector<FieldDef> fields;
    const int field_count = 1 + pick(6);
    for (int i = 0; i < field_count; ++i) {
      bool numeric = pick(3) == 0;
      fields.push_back({"F" + std::string(1, static_cast<char>('A' + i)) + (numeric ? "#" : ""), 1 + pick(9)});
    }
    std::vector<Values> records;
    const int n = pick(4) == 0 ? pick(12) : pick(500);
    for (int r = 0; r < n; ++r) {
      if (pick(25) == 0) {
        records.push_back({});
        continue;
      }
      Values v;
      for (const FieldDef& f : fields) {
        std::string s;
        if (IsNumericField(f.name)) {
          s = numbers[pick(static_cast<int>(std::size(numbers)))];
        } else {
          for (int i = 0; i < f.length; ++i) {
            const char alphabet[] = "aAbBcC zZ09-\x82\xE9";
            s.push_back(alphabet[pick(static_cast<int>(sizeof alphabet) - 1)]);
          }
        }
        v.push_back(s);
      }
      if (v[0].empty() || v[0][0] == '\\' || v[0][0] == '/') v[0] = "@" + v[0];
      records.push_back(v);
    }
    Db db = MakeDb(m, "C:RAND", fields, records);
    if (pick(2) == 0) m.context.record_length = static_cast<int16_t>(-m.context.record_length);

    std::string script;
    std::vector<SortField> sort_fields;
    const int chosen = 1 + pick(4);
    for (int i = 0; i < chosen; ++i) {
      const int f = pick(field_count);
      const bool ascending = pick(2) == 0;
      std::string answer = fields[static_cast<size_t>(f)].name;
      SortField sf{db.layout.starts[static_cast<size_t>(f)] + 1, fields[static_cast<size_t>(f)].length, ascending};
      if (pick(4) == 0) {
        int start = 1 + pick(12), width = 1 + pick(10);
        answer += "," + std::to_string(start) + "," + std::to_string(width);
        sf.start += start - 1;
        sf.width = width;
      }
      if (IsNumericField(fields[static_cast<size_t>(f)].name)) sf.width = -sf.width;
      script += Field(answer, ascending ? 'A' : 'D');
      sort_fields.push_back(sf);
    }
    // Memory for a few keys at most, or none.
    const int key_length = KeyLength(sort_fields);
    m.platform.memory_budget = static_cast<size_t>(pick(2) == 0 ? pick(3500) : 3500 + key_length * (1 + pick(20)));
    RunResult r = m.Run(RunKxSort, script + Finish(pick(2) == 0 ? 'C' : 'D', 'F'));
    ASSERT_FALSE(r.keys_ran_out) << "round " << round << "\n" << m.console.Dump();
    ASSERT_EQ(IndexOrder(m, db), ExpectedOrder(db, sort_fields)) << "round " << round << " script " << script;
    EXPECT_EQ(m.context.record_count, n);
    EXPECT_EQ(m.context.record_length, -db.layout.record_length);
    EXPECT_FALSE(m.FileExists("C:SORTWORK.$$$"));
    EXPECT_FALSE(m.FileExists("D:SORTWORK.$$$"));
  }
}

TEST(KxSort, ProtectedDatabase) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:SAFE!", PeopleFields(), People(), "opensesame");
  std::string data = m.ReadFile("A:SAFE!.DTA");
  RunResult r = m.Run(RunKxSort, Field("NAME") + Finish());
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  // IndexOrder unscrambles each entry, the end marker too, with its position.
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{3, 4, 6, 2, 1, 5}));
  EXPECT_NE(m.ReadFile("A:SAFE!.INX").substr(0, 30), db.old_index.substr(0, 30)) << "entries stored plain";
  std::string first = BuildIndexEntry(db.layout, SplitRecord(db.layout, db.Record(3)), 3);
  EXPECT_NE(m.ReadFile("A:SAFE!.INX").substr(0, first.size()), first);
  EXPECT_EQ(m.ReadFile("A:SAFE!.DTA"), data);
}

TEST(KxSort, WrongAccessCodeWritesNothing) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:SAFE!", PeopleFields(), People(), "opensesame");
  m.context.access_code = "wrong";
  RunResult r = m.Run(RunKxSort, "");
  EXPECT_EQ(m.console.RowText(25), "Incorrect access code. Press (ENTER):_");
  r = m.Run(RunKxSort, "{ENTER}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_TRUE(r.exit.target.empty());
  EXPECT_EQ(m.ReadFile("A:SAFE!.INX"), db.old_index);
}

TEST(KxSort, EveryWrongKeyClassIsRefusedAndChangesNothing) {
  const std::string code = "opensesame";
  for (int key_class = 0; key_class < kKeyClasses; ++key_class) {
    HeadlessMachine m;
    Db db = MakeDb(m, "A:SAFE!", PeopleFields(), People(), code);
    const std::string data = m.ReadFile("A:SAFE!.DTA");
    const bool right = key_class == KeyClass(code);
    m.context.access_code = CodeOfClass(key_class);
    RunResult r = m.Run(RunKxSort, right ? Field("NAME") + Finish() : "{ENTER}Q{ENTER}");
    ASSERT_FALSE(r.keys_ran_out) << "key class " << key_class << "\n" << m.console.Dump();
    if (right) {
      EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{3, 4, 6, 2, 1, 5}));
    } else {
      EXPECT_EQ(m.ReadFile("A:SAFE!.INX"), db.old_index) << "key class " << key_class;
      EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
    }
    EXPECT_EQ(m.ReadFile("A:SAFE!.DTA"), data);
  }
}

TEST(KxSort, WithoutADatabaseEndsWithAMessage) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxSort, "");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "No database to sort. Press (ENTER):_");
  r = m.Run(RunKxSort, "{ENTER}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_TRUE(r.exit.target.empty());
}

// Fields of a big database: a blank name for every record, so that all
// records tie and record 8224's key is the empty key of slot 0.
std::vector<Values> BlankNames(int n) {
  std::vector<Values> records;
  for (int i = 1; i <= n; ++i) records.push_back({"", std::to_string(i)});
  return records;
}

TEST(KxSort, NineThousandNineHundredNinetyEightRecordsSort) {
  // Record 1 sorts after the blank names. Record 8224's key either equals the
  // empty key (a blank name) or sorts after it (a name of Zs); either way it
  // is listed once, where its own key stands.
  for (const char* name8224 : {"", "ZZZ"}) {
    HeadlessMachine m;
    std::vector<Values> records = BlankNames(9998);
    records[0] = {"@", "1"};
    records[8223] = {name8224, "8224"};
    Db db = MakeDb(m, "A:BIG", {{"NAME", 3}, {"ID", 4}}, records);
    RunResult r = m.Run(RunKxSort, Field("NAME") + Finish());
    ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
    std::vector<int> expected = Range(2, 9998);
    if (*name8224 != '\0') expected.erase(expected.begin() + 8222);
    std::sort(expected.begin(), expected.end(),
              [](int a, int b) { return std::make_pair(a % 256, a / 256) < std::make_pair(b % 256, b / 256); });
    expected.push_back(1);
    if (*name8224 != '\0') expected.push_back(8224);
    EXPECT_EQ(IndexOrder(m, db), expected) << name8224;
    EXPECT_EQ(m.context.record_count, 9998);
  }
}

TEST(KxSort, NineThousandNineHundredNinetyNineRecordsAreTooMany) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:BIG", {{"NAME", 3}, {"ID", 4}}, BlankNames(9999));
  m.context.record_count = 1234;
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Too Many Records. Press (ENTER):_");
  EXPECT_EQ(m.console.RowText(9).substr(29), "Extracting sort keys");
  EXPECT_EQ(m.console.RowText(13).substr(24), "I can hold 13102 in RAM memory.");
  r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}{ENTER}F{ENTER}");
  ASSERT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.target, "KX-BASE");
  EXPECT_EQ(m.ReadFile("A:BIG.INX"), db.old_index);
  EXPECT_EQ(m.context.record_count, 1234);
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
}

TEST(KxSort, Escape) {
  struct Case {
    const char* script;
    bool restarts;
    bool sorted;              // the index was rewritten
    bool work_file_left;
  } cases[] = {
      // Before any field is named: the run is abandoned, the closing question follows.
      {"{ESC}F{ENTER}", false, false, false},
      {"{ENTER}A{ENTER}{ESC}F{ENTER}", false, false, false},  // the work file of the empty pass goes
      {"{ESC}{ESC}F{ENTER}", false, false, false},            // Escape at the closing question: asked again
      // After a field was named: the program starts again.
      {"NAME{ENTER}{ESC}", true, false, false},
      {"NOSUCH{ENTER}{ESC}", true, false, false},  // at the NOT FOUND pause
      {"NAME{ENTER}A{ENTER}{ENTER}A{ENTER}{ESC}", true, true, false},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
    m.context.record_length = -24;
    RunResult r = m.Run(RunKxSort, c.script);
    ASSERT_FALSE(r.keys_ran_out) << c.script << "\n" << m.console.Dump();
    EXPECT_EQ(r.exit.target, c.restarts ? "KX-SORT" : "KX-BASE") << c.script;
    EXPECT_EQ(m.context.record_length, c.restarts ? 24 : -24) << c.script;
    EXPECT_EQ(m.ReadFile("A:PEOPLE.INX") != db.old_index, c.sorted) << c.script;
    EXPECT_EQ(m.FileExists("A:SORTWORK.$$$"), c.work_file_left) << c.script;
  }
}

TEST(KxSort, EscapeRestartKeepsTheWorkFileForTheNextRun) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:BIG", {{"NAME", 3}, {"ID", 4}}, BlankNames(9999));
  m.platform.memory_budget = 0;
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}B{ENTER}{ESC}");
  EXPECT_EQ(r.exit.target, "KX-SORT");
  EXPECT_TRUE(m.FileExists("B:SORTWORK.$$$"));
  // The next run on a smaller database reuses the file and removes it.
  Db small = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  m.platform.memory_budget = 0;
  r = m.Run(RunKxSort, Field("NAME") + Finish('B'));
  EXPECT_EQ(IndexOrder(m, small), (std::vector<int>{3, 4, 6, 2, 1, 5}));
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
}

TEST(KxSort, ClosingChoices) {
  struct Case {
    int width;
    const char* choice;
    const char* target;
    int record_length;
    int transfer_column;
  } cases[] = {
      {80, "F", "KX-BASE", -24, 27}, {80, "l", "KX-PRINT", -24, 27},
      {40, "f", "KX-BASE", -24, 7},  {80, "q", "", 24, 0},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    MakeDb(m, "A:PEOPLE", PeopleFields(), People());
    m.context.screen_width = static_cast<int16_t>(c.width);
    RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}" + c.choice + "{ENTER}");
    ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
    EXPECT_EQ(r.exit.target, c.target);
    EXPECT_EQ(m.context.record_length, c.record_length);
    EXPECT_EQ(m.console.width(), c.width);
    if (c.transfer_column > 0) {
      EXPECT_EQ(m.console.RowText(13), std::string(static_cast<size_t>(c.transfer_column - 1), ' ') +
                                           "Transferring to " + c.target + "...");
    }
  }
}

TEST(KxSort, MissingDataFileIsReportedAndTheIndexKept) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  std::filesystem::remove(m.DrivePath('A') / "PEOPLE.DTA");
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), "File Not Found - not sorted.");
  EXPECT_EQ(m.console.RowText(25), "Old index kept. Press (ENTER):_");
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
  EXPECT_FALSE(m.FileExists("A:PEOPLE.DTA"));
  EXPECT_EQ(m.ReadFile("A:PEOPLE.INX"), db.old_index);
}

TEST(KxSort, WorkDriveNotReady) {
  HeadlessMachine m("A");
  Db db = MakeDb(m, "A:PEOPLE", PeopleFields(), People());
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}E{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), "Disk Not Ready - not sorted.");
  EXPECT_EQ(m.ReadFile("A:PEOPLE.INX"), db.old_index);
}

// A disk that fills up: files may not grow past a few kilobytes while the
// sort runs.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  void LimitFileSize(rlim_t bytes) {
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(FullDisk, WhileKeysGoToTheWorkFile) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:BIG", {{"NAME", 20}, {"ID", 4}}, BlankNames(3000));
  m.platform.memory_budget = 0;  // 3000 keys of 22 bytes in the work file
  LimitFileSize(16384);
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), "Full Disk - not sorted.");
  EXPECT_EQ(m.console.RowText(25), "Old index kept. Press (ENTER):_");
  EXPECT_EQ(m.console.RowText(9).substr(29), "Extracting sort keys");
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
  EXPECT_EQ(m.ReadFile("A:BIG.INX"), db.old_index);
}

TEST_F(FullDisk, WhileTheIndexIsWritten) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:BIG", {{"NAME", 20}, {"ID", 4}}, BlankNames(2990));
  LimitFileSize(8192);  // the new index needs 23,928 bytes
  RunResult r = m.Run(RunKxSort, Field("NAME") + "{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), "Full Disk - not sorted.");
  EXPECT_EQ(m.console.RowText(9).substr(32), "BUILDING INDEX");
  EXPECT_EQ(m.console.RowText(11).substr(33), " 2992 : 2990");
  EXPECT_EQ(m.ReadFile("A:BIG.INX"), db.old_index);
  EXPECT_EQ(m.context.record_count, 2990);
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
  for (const auto& entry : std::filesystem::directory_iterator(m.DrivePath('A'))) {
    std::string name = entry.path().filename().string();
    // The database's files and its lock file, nothing else.
    EXPECT_TRUE(name == "BIG.HDR" || name == "BIG.DTA" || name == "BIG.INX" || name == "BIG.LCK") << name;
  }
}

// Stops the run for good as the sorting begins: the keys are all in the
// work file by then (no memory for them), as a SIGKILL can find them.
class KillAtSorting : public HeadlessConsole {
 public:
  void Show() override {
    if (RowText(9).find("Sorting") != std::string::npos) ::kill(::getpid(), SIGKILL);
  }
};

const std::vector<FieldDef> kNames = {{"NAME", 12}, {"CITY", 8}};
const std::vector<Values> kPeople = {
    {"SMITHERS", "BOSTON"}, {"JONESY", "DENVER"}, {"BROWNING", "AUSTIN"}, {"MILLERS", "CHICAGO"}};

// The keys of a protected database never reach the disk in clear, and the
// work file a killed run left is the next run's to take over and remove.
TEST(SortWorkFile, KeysOfAProtectedDatabaseAreMaskedAndALeftFileIsTakenOver) {
  HeadlessMachine m;
  const Db db = MakeDb(m, "A:PEOPLE!", kNames, kPeople, "OPEN SESAME");
  const ChildResult child = RunInChild([&] {
    KillAtSorting console;
    console.Type("NAME{ENTER}A{ENTER}{ENTER}A{ENTER}");
    DatabaseLocks locks;
    Platform platform{console, m.drives, m.printer, m.clock, /*memory_budget=*/0, locks};
    ChainContext context = m.context;
    try {
      RunKxSort(platform, context);
    } catch (const KeysExhausted&) {
    }
  });
  EXPECT_EQ(child.exit_status, -1) << "the run was not killed";
  ASSERT_TRUE(m.FileExists("A:SORTWORK.$$$"));
  const std::string left = m.ReadFile("A:SORTWORK.$$$");
  EXPECT_GE(left.size(), 4u * 12);
  for (const Values& person : kPeople) EXPECT_EQ(left.find(person[0]), std::string::npos) << person[0];

  // The next sort on that drive: nobody holds the file, so it is stale.
  m.platform.memory_budget = 0;
  RunResult r = m.Run(RunKxSort, "NAME{ENTER}A{ENTER}{ENTER}A{ENTER}Q{ENTER}");
  EXPECT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{3, 2, 4, 1}));
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
}

// A work file another live sort holds is its own: this sort says so and
// asks for another drive, and the other sort's file is untouched.
TEST(SortWorkFile, AWorkFileInUseIsLeftToItsRun) {
  HeadlessMachine m;
  const Db db = MakeDb(m, "A:PEOPLE", kNames, kPeople);
  MappedFile other;
  ASSERT_TRUE(other.Open(m.DrivePath('A') / "SORTWORK.$$$", 4));
  other.Reserve(1);
  other.Write(1, "KEEP");
  other.Sync();
  m.platform.memory_budget = 0;
  RunResult r = m.Run(RunKxSort, "NAME{ENTER}A{ENTER}{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25).substr(0, 42), "Work area on A: is in use by another sort.") << m.console.Dump();
  EXPECT_EQ(m.ReadFile("A:PEOPLE.INX"), db.old_index);
  // Then another drive.
  r = m.Run(RunKxSort, "NAME{ENTER}A{ENTER}{ENTER}A{ENTER}{ENTER}B{ENTER}Q{ENTER}");
  EXPECT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{3, 2, 4, 1}));
  EXPECT_EQ(m.ReadFile("A:SORTWORK.$$$"), "KEEP");
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
}

// The sort from the command line: the database opened with its code from a
// file, the work file on the database's drive unless another is named, the
// summary line, and the keys typed in the locale's character set.
TEST(SortJob, SortsAProtectedDatabaseOnItsOwnDriveWithItsCodeFromAFile) {
  HeadlessMachine m;
  Db db = MakeDb(m, "B:SAFE!", PeopleFields(), People(), "opensesame");
  // Another sort is using drive A's work area: only a job told to use it
  // meets it.
  MappedFile other;
  ASSERT_TRUE(other.Open(m.DrivePath('A') / "SORTWORK.$$$", 4));
  const std::string code_file = WriteCodeFile(m, "opensesame");
  JobResult job = m.RunJob(KxSortJob, {"B:SAFE!", "--key", "CITY", "--descending", "--key", "AM", "--code-file",
                                       code_file, "--work-drive", "a"});
  EXPECT_EQ(job.status, kJobInUse);
  EXPECT_EQ(job.err, "kx-sort: Work area on A: is in use by another sort; nothing was changed.\n");
  EXPECT_EQ(m.ReadFile("B:SAFE!.INX"), db.old_index);

  job = m.RunJob(KxSortJob, {"B:SAFE!", "--key", "CITY", "--descending", "--key", "AM", "--code-file", code_file});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err, "B:SAFE!: 6 records sorted\n");
  EXPECT_EQ(job.out, "");
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{6, 4, 1, 2, 5, 3}));
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
}

TEST(SortJob, TooManyRecordsKeepTheOldIndexAndLeaveNoWorkFile) {
  HeadlessMachine m;
  Db db = MakeDb(m, "A:BIG", {{"NAME", 3}, {"ID", 4}}, BlankNames(9999));
  m.platform.memory_budget = 0;  // every key in the work file
  const JobResult job = m.RunJob(KxSortJob, {"A:BIG", "--key", "NAME"});
  EXPECT_EQ(job.status, kJobFailed);
  EXPECT_EQ(job.err, "kx-sort: A:BIG.DTA holds more than 9,998 records, more than a sort can order; the index was "
                     "not changed.\n");
  EXPECT_EQ(m.ReadFile("A:BIG.INX"), db.old_index);
  EXPECT_FALSE(m.FileExists("A:SORTWORK.$$$"));
}

TEST(SortJob, AKeyInTheLocalesCharacterSetFindsItsField) {
  HeadlessMachine m;
  // "PR\x90NOM" is PRÉNOM in code page 437.
  Db db = MakeDb(m, "A:NAMES", {{"PR\x90NOM", 6}, {"NOM", 6}}, {{"zoe", "a"}, {"adele", "b"}});
  m.platform.text_charset = TextCharset::kUtf8;
  JobResult job = m.RunJob(KxSortJob, {"A:NAMES", "--key", "PR\xC3\x89"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(IndexOrder(m, db), (std::vector<int>{2, 1}));
  // A field it does not find is named as typed, the fields as the locale
  // writes them.
  job = m.RunJob(KxSortJob, {"A:NAMES", "--key", "\xC3\x89"});
  EXPECT_EQ(job.status, kJobFailed);
  EXPECT_NE(job.err.find("--key \xC3\x89: A:NAMES has no field of that name (its fields: PR\xC3\x89NOM, NOM)"),
            std::string::npos)
      << job.err;
}

// On a terminal, standard error shows how far the sort has got, each step
// over the last, and the summary on a clean line at the end.
TEST(SortJob, ShowsItsProgressOnlyOnATerminal) {
  HeadlessMachine m;
  MakeDb(m, "A:BIG", {{"NAME", 3}, {"ID", 4}}, BlankNames(1200));
  JobResult job = m.RunJob(KxSortJob, {"A:BIG", "--key", "ID"}, /*err_is_terminal=*/true);
  EXPECT_EQ(job.status, kJobDone);
  EXPECT_NE(job.err.find("\rA:BIG: sorting 1,200 records\x1b[K"), std::string::npos) << job.err;
  EXPECT_NE(job.err.find("\rA:BIG: writing the index, 1,000 of 1,200\x1b[K"), std::string::npos) << job.err;
  EXPECT_EQ(job.err.substr(job.err.rfind('\r')), "\r\x1b[KA:BIG: 1,200 records sorted\n");
  job = m.RunJob(KxSortJob, {"A:BIG", "--key", "ID"});
  EXPECT_EQ(job.err, "A:BIG: 1,200 records sorted\n");
}

}  // namespace
}  // namespace kx
