// The main program within the chain of programs: how it starts for each
// kind of context, how a hand-over carries typed keys into the next program,
// and the screen it sets up from PRT.CTL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "sort/kx_sort.h"
#include "common/shell/console_input.h"
#include "common/shell/screen.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kClientFields = {{"NAME", 50}, {"CITY", 40}, {"ZIP", 30}};

void WriteClients(const HeadlessMachine& m) {
  WriteSampleDatabase(m, "A:CLIENTS", kClientFields, {{"SMITH", "BOSTON", "02134"}, {"JONES", "AUSTIN", "73301"}});
}

void WritePrinterControl(const HeadlessMachine& m, std::string_view bytes) {
  std::ofstream(m.root() / "PRT.CTL", std::ios::binary) << bytes;
}

TEST(KxBaseChain, StartDependsOnTheContext) {
  struct Case {
    const char* what;
    std::string database;
    int16_t record_length;
    bool notice;
    const char* first_question;
  };
  const Case cases[] = {
      {"started by a person", "", 0, true, "Which drive (A-H) for the Database:"},
      {"asked for a new choice", "\\", 0, false, "Which drive (A-H) for the Database:"},
      {"handed back with -1", "A:CLIENTS", -1, false, "Your Command:"},
      {"handed back with -120", "A:CLIENTS", -120, false, "Your Command:"},
      {"handed back with a wrong length", "A:CLIENTS", -7, false, "Your Command:"},
      // A positive length is no hand-over mark: the program starts afresh.
      {"handed with +120", "A:CLIENTS", 120, true, "Which drive (A-H) for the Database:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteClients(m);
    m.context.database = c.database;
    m.context.record_length = c.record_length;
    RunResult r = m.Run(RunKxBase, "");
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), c.first_question) << m.console.Dump();
    EXPECT_EQ(m.console.RowText(1).find(kStartupNotice[0]) != std::string::npos, c.notice) << m.console.Dump();
    if (std::string(c.first_question) == "Your Command:") {
      // Loaded without a question, the header read again.
      EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
      EXPECT_EQ(m.context.record_length, 120);
      EXPECT_EQ(m.context.field_count, 3);
      EXPECT_EQ(m.context.field_names[1], "NAME");
    } else {
      EXPECT_EQ(m.context.record_length, 0);
    }
  }
}

// A hand-back naming a database that is gone (deleted by the utilities)
// falls back on the drive question without the notice.
TEST(KxBaseChain, HandBackToAMissingDatabaseAsksForTheDrive) {
  HeadlessMachine m;
  for (const char* db : {"A:GONE", ""}) {
    SCOPED_TRACE(db);
    m.context.database = db;
    m.context.record_length = -1;
    RunResult r = m.Run(RunKxBase, "");
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:");
    EXPECT_EQ(m.console.RowText(1).find(kStartupNotice[0]), std::string::npos) << m.console.Dump();
  }
}

// What the stand-in sort program saw when it started, and its answer.
struct SortSeen {
  int starts = 0;
  ChainContext context;
  std::string answer;
  int screen_width = 0;
};

// A small program in place of KX-SORT: it asks one question on the prompt
// line through the console input of the context, as every program of the
// chain does, and hands back with the hand-over mark.
ProgramFunction StandInSort(SortSeen& seen) {
  return [&seen](Platform& platform, ChainContext& context) {
    ++seen.starts;
    seen.context = context;
    seen.screen_width = platform.console.width();
    ConsoleInput input(platform.console, context.pending_keys, context.smart_keys);
    seen.answer =
        input.Ask(InputRequest{.prompt = "Sort on which field:", .allowed = std::string(kAnyCharacter), .max = 12});
    context.record_length = static_cast<int16_t>(-std::abs(context.record_length));
    return ProgramExit{.target = "KX-BASE"};
  };
}

TEST(KxBaseChain, SmartKeyCarriesItsRestAcrossTheHandOver) {
  HeadlessMachine m;
  WriteClients(m);
  // Smart key 1 (the second line of the key file): SOR, Enter, then the
  // answer to the sort program's first question.
  m.WriteFile("A:CLIENTS.KEY", "\"\"\r\n\"SOR/CITY/\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
  SortSeen seen;
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-SORT", StandInSort(seen)}}, "KX-BASE",
                           "A{ENTER}CLIENTS{ENTER}{ALT1}");
  EXPECT_TRUE(r.keys_ran_out);
  ASSERT_EQ(seen.starts, 1) << m.console.Dump();
  EXPECT_EQ(seen.answer, "CITY");
  // The sort program received the database as loaded, length positive.
  EXPECT_EQ(seen.context.database, "A:CLIENTS");
  EXPECT_EQ(seen.context.record_length, 120);
  EXPECT_EQ(seen.context.record_count, 2);
  EXPECT_EQ(seen.context.field_count, 3);
  EXPECT_EQ(seen.context.entry_size, 10);
  EXPECT_EQ(seen.context.field_names[3], "ZIP");
  EXPECT_EQ(seen.context.smart_keys[1], "SOR/CITY/");
  EXPECT_EQ(seen.context.pending_keys, "CITY/");
  // Handed back, the main program loaded the database without a question.
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.context.pending_keys, "");
}

TEST(KxBaseChain, SortAndBackShowsTheRecordsInTheNewOrder) {
  // The road through the real sort program: SOR (F7) from the menu, a sort
  // on CITY, back to the main program, which steps through the new order.
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kClientFields,
                      {{"SMITH", "BOSTON", "02134"}, {"JONES", "AUSTIN", "73301"}, {"ADAMS", "CHICAGO", "60601"}});
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-SORT", RunKxSort}}, "KX-BASE",
                           "A{ENTER}CLIENTS{ENTER}{F7}CITY{ENTER}A{ENTER}{ENTER}B{ENTER}F{ENTER}"
                           "{F4}#1{ENTER}+{ENTER}+{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"),
            "JOAU730002SMBO020001ADCH600003" + std::string(3, '\\') + std::string(7, ' '));
  EXPECT_FALSE(m.FileExists("B:SORTWORK.$$$"));
  EXPECT_EQ(m.console.RowText(1).substr(0, 11), "RECORD # 3 ") << m.console.Dump();
  EXPECT_EQ(m.console.RowText(3).substr(0, 18), "NAME         ADAMS");
}

TEST(KxBaseChain, PrinterControlSetsWidthAndColours) {
  HeadlessMachine m;
  WriteClients(m);
  WritePrinterControl(m, "/40\r\n/FG, 14\r\n/BG, 1\r\n");
  const uint8_t yellow_on_blue = 1 * 16 + 14;

  // A fresh start: the notice centred on 40 columns, in the file's colours.
  RunResult r = m.Run(RunKxBase, "");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.width(), 40);
  EXPECT_EQ(m.console.border(), 1);
  const std::string first = kStartupNotice[0];
  EXPECT_EQ(m.console.RowText(1), std::string(20 - first.size() / 2 - 1, ' ') + first);
  for (auto [row, col] : {std::pair{1, 1}, {10, 20}, {24, 40}}) {
    EXPECT_EQ(m.console.CellAt(row, col).attr, yellow_on_blue) << row << "," << col;
  }
  EXPECT_EQ(m.context.screen_width, 40);
  EXPECT_EQ(m.context.foreground, 14);
  EXPECT_EQ(m.context.background, 1);

  // The menu of a loaded database stands at column 5 on 40 columns.
  r = m.Run(RunKxBase, "A{ENTER}CLIENTS{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(5), "    [F1]  ADD a record");
  EXPECT_EQ(m.console.CellAt(20, 30).attr, yellow_on_blue);

  // ... and the width and colours travel with a hand-over.
  m.context.record_length = -1;
  r = m.Run(RunKxBase, "SOR{ENTER}");
  EXPECT_EQ(r.exit.target, "KX-SORT");
  EXPECT_EQ(m.console.RowText(12), "    Transferring to KX-SORT...");
  EXPECT_EQ(m.context.screen_width, 40);
  EXPECT_EQ(m.context.foreground, 14);
  EXPECT_EQ(m.context.background, 1);
}

// The file is read at every start: a hand-back picks up a change, and a
// start after the file is removed is back at 80 columns, 7 on 0.
TEST(KxBaseChain, PrinterControlIsReadAtEveryStart) {
  HeadlessMachine m;
  WriteClients(m);
  m.context.database = "A:CLIENTS";
  m.context.record_length = -1;
  m.context.screen_width = 40;  // what a previous program said counts for nothing
  m.context.foreground = 3;
  RunResult r = m.Run(RunKxBase, "");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.width(), 80);
  EXPECT_EQ(m.console.CellAt(3, 3).attr, 7);
  EXPECT_EQ(m.context.foreground, 7);
  EXPECT_EQ(m.console.RowText(5), std::string(24, ' ') + "[F1]  ADD a record");

  WritePrinterControl(m, "/fg,2,/bg,7");
  m.context.record_length = -1;
  r = m.Run(RunKxBase, "");
  EXPECT_EQ(m.console.CellAt(3, 3).attr, 7 * 16 + 2);
  EXPECT_EQ(m.console.width(), 80);
}

// A record added to a clone, whose index reaches none of its records: the
// sort then indexes every record.
TEST(RecordStoreClone, TheSortThenFindsEveryRecord) {
  HeadlessMachine m;
  MakeClone(m, 3);
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-SORT", RunKxSort}}, "KX-BASE",
                           "a{ENTER}clients{ENTER}ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}"
                           "{ENTER}SOR{ENTER}NAME{ENTER}A{ENTER}{ENTER}B{ENTER}F{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 4 Records") << m.console.Dump();
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX").substr(0, 40), "CLTO100001CLTO100002CLTO100003GRDA750004");
}

}  // namespace
}  // namespace kx
