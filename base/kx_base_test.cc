/*
 * Plays scripts of keys to RunKxBase on a headless machine and checks the screen, the beeps, the
 * chain context and the files left behind. When the keys run out, the run stops at the question
 * then waiting and keys_ran_out is true; when the program ends by itself it is false. A script
 * starts from the beginning, so a later screen is often reached by a longer script on a second
 * machine. Existing databases are written straight to the drives, and a hand-over from another
 * program is imitated by filling the context before the run.
 */
#include "base/kx_base.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

// Drive, database name, yes to a new file, three pairs of field name and length, an empty name to
// close the list, and yes to the form.
const char kDefineClients[] =
    "a{ENTER}clients{ENTER}y{ENTER}NAME{ENTER}15{ENTER}CITY{ENTER}10{ENTER}ZIP{ENTER}5{ENTER}{ENTER}y{ENTER}";

// A database on drive A with the given index entries and data file bytes.
void MakeDatabase(HeadlessMachine& m, const std::string& db, const std::vector<FieldDef>& fields,
                  const std::string& index, const std::string& data) {
  // Uses the same default key that the program takes for a name without an access code, so db must
  // not be a protected name.
  m.WriteFile(db + ".HDR", FormatHeader(fields, ScrambleKey{}));
  m.WriteFile(db + ".INX", index);
  m.WriteFile(db + ".DTA", data);
}

TEST(KxBaseStartup, FreshStartShowsNoticeThenDriveQuestion) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxBase);
  EXPECT_TRUE(r.keys_ran_out);
  for (int k = 0; kStartupNotice[k]; ++k) {
    std::string line = kStartupNotice[k];
    // The same sum as in ShowNotice: 40 is half the width, so the 7 letters of KX-BASE start at
    // column 37.
    int col = 40 - static_cast<int>(line.size()) / 2;
    EXPECT_EQ(m.console.Row(k + 1).substr(static_cast<size_t>(col - 1), line.size()), line);
  }
  {
    // On a 40-column screen every line stands whole and centred.
    HeadlessMachine narrow;
    // StartUp reads the printer control settings at the start of each run, so the file must be
    // there before Run is called.
    std::ofstream(narrow.root() / "PRT.CTL") << "/40\r\n";
    narrow.Run(RunKxBase);
    ASSERT_EQ(narrow.console.width(), 40);
    for (int k = 0; kStartupNotice[k]; ++k) {
      std::string line = kStartupNotice[k];
      int col = 20 - static_cast<int>(line.size()) / 2;
      // Must stop the test here: with a column below 1 the count of blanks would wrap round to a
      // huge size in the next statement.
      ASSERT_GE(col, 1) << line;
      EXPECT_EQ(narrow.console.RowText(k + 1), std::string(static_cast<size_t>(col - 1), ' ') + line);
    }
  }
  EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:");
  // The one-character answer field right after the prompt is highlighted.
  EXPECT_EQ(m.console.CellAt(25, 36).attr, 0x70);
  EXPECT_EQ(m.console.CellAt(25, 37).attr, 0x07);
  EXPECT_EQ(m.console.cursor_col(), 36);
}

// No name has been entered, so selection_state is 0 and the Escape is an ordinary end, with
// neither a next program nor an error.
TEST(KxBaseStartup, EscapeAtFirstDriveQuestionEndsTheProgram) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxBase, "{ESC}");
  EXPECT_FALSE(r.keys_ran_out);
  EXPECT_TRUE(r.exit.target.empty());
  EXPECT_TRUE(r.exit.error.empty());
}

// Five slots of 14 columns fit in 80, so the sixth name opens row 8. The text file is left out
// because only HDR files are listed.
TEST(KxBaseStartup, ListsDefinedDatabasesInSlots) {
  HeadlessMachine m;
  for (const char* name : {"ALPHA", "BETA", "C", "DELTA!", "ECHO", "FOXTROT8"}) {
    m.WriteFile(std::string("A:") + name + ".HDR", "X\r\n 1\r\n");
  }
  m.WriteFile("A:NOTES.TXT", "not a database");
  m.Run(RunKxBase, "a{ENTER}");
  EXPECT_EQ(m.console.RowText(5), "These databases are defined:");
  EXPECT_EQ(m.console.RowText(6), "");
  EXPECT_EQ(m.console.RowText(7), "ALPHA         BETA          C             DELTA!        ECHO");
  EXPECT_EQ(m.console.RowText(8), "FOXTROT8");
  EXPECT_EQ(m.console.RowText(25), "Database name:");
}

TEST(KxBaseStartup, AReadyDriveWithoutDatabasesListsNothing) {
  HeadlessMachine m("AB");
  m.Run(RunKxBase, "b{ENTER}");
  EXPECT_EQ(m.console.RowText(5), "These databases are defined:");
  EXPECT_EQ(m.console.RowText(7), "");
  EXPECT_EQ(m.console.RowText(25), "Database name:");
  // An empty list is no error: no bell rings and the name can be typed at once.
  EXPECT_EQ(m.console.beeps(), 0);
}

// A drive that cannot be read is told at once, before a name or a definition
// is typed for it, and the drive is asked again.
TEST(KxBaseStartup, ADriveThatIsNotReadyIsToldAndAskedAgain) {
  // The machine has drive A only, so C cannot be read.
  HeadlessMachine m("A");
  RunResult r = m.Run(RunKxBase, "c{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Disk Not Ready Press [ENTER]:");
  HeadlessMachine m2("A");
  m2.Run(RunKxBase, "c{ENTER}{ENTER}");
  EXPECT_EQ(m2.console.RowText(25), "Which drive (A-H) for the Database:");
  HeadlessMachine m3("A");
  // Goes on to a complete definition on drive A, which shows that the failed choice leaves nothing
  // in the way of the next one.
  m3.Run(RunKxBase, "c{ENTER}{ENTER}a{ENTER}new{ENTER}y{ENTER}X{ENTER}1{ENTER}{ENTER}y{ENTER}");
  EXPECT_EQ(m3.console.RowText(1), "A:NEW: 0 Records");
  EXPECT_EQ(m3.ReadFile("A:NEW.HDR"), "X\r\n 1\r\n");
}

TEST(KxBaseStartup, DatabaseNameStopsAtEightCharacters) {
  HeadlessMachine m;
  m.Run(RunKxBase, "a{ENTER}abcdefghi");
  // The ninth key is refused with one beep, and the eight before it stay in the answer.
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.console.RowText(25), "Database name:abcdefgh");  // shown as typed
  HeadlessMachine m2;
  m2.Run(RunKxBase, "a{ENTER}abcdefghi{ENTER}y{ENTER}X{ENTER}1{ENTER}{ENTER}y{ENTER}");
  // The name was typed in small letters and comes back in capitals, both here and in the file
  // name.
  EXPECT_EQ(m2.console.RowText(1), "A:ABCDEFGH: 0 Records");
  EXPECT_EQ(m2.ReadFile("A:ABCDEFGH.HDR"), "X\r\n 1\r\n");
}

TEST(KxBaseStartup, NewFileQuestionAndDecline) {
  HeadlessMachine m;
  m.Run(RunKxBase, "a{ENTER}new{ENTER}");
  // 29 blanks put the text at column 30, which is half of 80 less 10, whatever the length of the
  // name.
  EXPECT_EQ(m.console.RowText(10), std::string(29, ' ') + "NEW IS A NEW FILE");
  EXPECT_EQ(m.console.RowText(25), "Do you want to define it?");
  HeadlessMachine m2;
  m2.Run(RunKxBase, "a{ENTER}new{ENTER}n{ENTER}");
  EXPECT_EQ(m2.console.RowText(25), "Which drive (A-H) for the Database:");
  EXPECT_FALSE(m2.FileExists("A:NEW.HDR"));
}

TEST(KxBaseDefinition, WritesFilesAndShowsTheMenu) {
  HeadlessMachine m;
  // The keys run out at the command question, so the files are checked while the program has got
  // as far as its menu.
  RunResult r = m.Run(RunKxBase, kDefineClients);
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.HDR"), "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), std::string(255, '\\'));
  EXPECT_TRUE(m.FileExists("A:CLIENTS.DTA"));
  // The data file is created at once but stays empty until a record is added.
  EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), "");

  const char* menu[] = {"[F1]  ADD a record",       "[F2]  MODify  a record",
                        "[F3]  DELete  a record",   "[F4]  DISplay a record",
                        "[F5]  FINd a record",      "[F6]  LISt or clone",
                        "[F7]  SORt the index",     "[F8]  EXPort or other utilities",
                        "[F9]  alter a Field NAMe", "[F10] END or change database",
                        " KEY  set up the smart KEYs"};
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 0 Records");
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m.console.RowText(5 + i), std::string(24, ' ') + menu[i]);
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
}

// The script ends before the question is answered, so the form is still on the screen. The first
// field stands at row 3, with its length ending at column 16.
TEST(KxBaseDefinition, ConfirmationScreenShowsTheForm) {
  HeadlessMachine m;
  m.Run(RunKxBase, "a{ENTER}clients{ENTER}y{ENTER}NAME{ENTER}15{ENTER}CITY{ENTER}10{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(3), "NAME          15");
  EXPECT_EQ(m.console.RowText(4), "CITY          10");
  EXPECT_EQ(m.console.RowText(24), "Is this all correct?");
  EXPECT_EQ(m.console.RowText(25), "(Y)for Yes, (N)to redo from start:");
}

TEST(KxBaseDefinition, DialogueLinesAndRefusedLengths) {
  HeadlessMachine m;
  // 0 and 66 lie just outside the range of 1 to 65. Each gives a beep and the length question
  // again on a new line, with the refused answer left standing above.
  m.Run(RunKxBase, "a{ENTER}db{ENTER}y{ENTER}NAME{ENTER}0{ENTER}66{ENTER}20{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "KEY FIELD NAME:NAME");
  EXPECT_EQ(m.console.RowText(2), " FIELD LENGTH:0");
  EXPECT_EQ(m.console.RowText(3), " FIELD LENGTH:66");
  EXPECT_EQ(m.console.RowText(4), " FIELD LENGTH:20");
  // From the second field on, the question no longer starts with KEY.
  EXPECT_EQ(m.console.RowText(5), "FIELD NAME:");
  EXPECT_EQ(m.console.beeps(), 2);
}

TEST(KxBaseDefinition, EmptyFirstNameNeedsAField) {
  HeadlessMachine m;
  m.Run(RunKxBase, "a{ENTER}db{ENTER}y{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "AT LEAST 1 ITEM IS REQUIRED. Press [ENTER]:");
  // After the message the dialogue starts again on a cleared screen.
  HeadlessMachine m2;
  // The additional ENTER answers the message, and the first question is back at row 1.
  m2.Run(RunKxBase, "a{ENTER}db{ENTER}y{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(m2.console.RowText(1), "KEY FIELD NAME:");
}

TEST(KxBaseDefinition, SecondColumnFieldsAreAtMost25Long) {
  HeadlessMachine m;
  std::string script = "a{ENTER}wide{ENTER}y{ENTER}";
  // The first 21 fields fill the left column, where 30 is accepted. The 22nd belongs to the right
  // one, so its 30 is refused and its 25 taken.
  for (int i = 1; i <= 21; ++i) script += "F" + std::to_string(i) + "{ENTER}30{ENTER}";
  script += "F22{ENTER}30{ENTER}25{ENTER}{ENTER}y{ENTER}";
  RunResult r = m.Run(RunKxBase, script);
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.beeps(), 1);  // the 22nd field's 30
  HeaderReadResult h = ReadHeader(m.drives, "A:WIDE", ScrambleKey{});
  ASSERT_EQ(h.fields.size(), 22u);
  // The vector counts from 0, so 20 and 21 are the 21st and 22nd fields.
  EXPECT_EQ(h.fields[20].length, 30);
  EXPECT_EQ(h.fields[21].length, 25);
}

TEST(KxBaseDefinition, FortyOneFieldsAtMost) {
  HeadlessMachine m;
  std::string script = "a{ENTER}many{ENTER}y{ENTER}";
  // The 41st field takes the count past 40, half the width, and the program closes the list itself
  // without an empty name.
  for (int i = 1; i <= 41; ++i) script += "F" + std::to_string(i) + "{ENTER}1{ENTER}";
  m.Run(RunKxBase, script);
  EXPECT_EQ(m.console.RowText(25), "No more fields. Press [ENTER]:");
  HeadlessMachine m2;
  m2.Run(RunKxBase, script + "{ENTER}");
  EXPECT_EQ(m2.console.RowText(21).substr(40), "F41            1");
  EXPECT_EQ(m2.console.RowText(3).substr(0, 16), "F1             1");
  // The earlier run on this machine stopped at the message, before any file was written, so MANY
  // is still a new name and the same script fits.
  m.Run(RunKxBase, script + "{ENTER}y{ENTER}");
  HeaderReadResult h = ReadHeader(m.drives, "A:MANY", ScrambleKey{});
  ASSERT_EQ(h.status, HeaderStatus::kOk);
  EXPECT_EQ(h.fields.size(), 41u);
  // Field 41 stands at row (41 mod 22) + 2 = 21 of the right half.
}

TEST(KxBaseDefinition, FortyColumnScreen) {
  HeadlessMachine m;
  m.WriteFile("A:X.X", "");
  std::ofstream(m.root() / "PRT.CTL") << "/40\r\n";
  // On 40 columns even the first field may have at most 25 characters, so 26 beeps and 25 is
  // taken.
  std::string script = "a{ENTER}narrow{ENTER}y{ENTER}NAME{ENTER}26{ENTER}25{ENTER}";
  // Together with NAME this makes 21 fields, the first count above half of 40.
  for (int i = 2; i <= 21; ++i) script += "F" + std::to_string(i) + "{ENTER}1{ENTER}";
  m.Run(RunKxBase, script);
  EXPECT_EQ(m.console.width(), 40);
  EXPECT_EQ(m.console.beeps(), 1);  // 26 is too long on 40 columns
  EXPECT_EQ(m.console.RowText(25), "No more fields. Press [ENTER]:");
}

// Walks through the values of selection_state. Up to the database name it is 0 and Escape ends the
// program; once a name is entered it is 1 and Escape asks for the drive; after a load it is 2 and
// Escape brings back the menu, dropping a half-typed command. After a declined definition it is
// still 1, so the first Escape does not end the program.
TEST(KxBaseEscape, ByState) {
  struct Case {
    const char* what;
    const char* keys;
    const char* prompt_after;  // empty: the program ended
  } cases[] = {
      {"at the first drive question", "{ESC}", ""},
      {"at the database name", "a{ENTER}{ESC}", ""},
      {"after a declined definition, twice", "a{ENTER}db{ENTER}n{ENTER}{ESC}", "Which drive (A-H) for the Database:"},
      {"at FIELD NAME", "a{ENTER}db{ENTER}y{ENTER}{ESC}", "Which drive (A-H) for the Database:"},
      {"at the new-file question", "a{ENTER}db{ENTER}{ESC}", "Which drive (A-H) for the Database:"},
      {"at the command", "a{ENTER}db{ENTER}y{ENTER}X{ENTER}1{ENTER}{ENTER}y{ENTER}AD{ESC}", "Your Command:"},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    RunResult r = m.Run(RunKxBase, c.keys);
    if (*c.prompt_after) {
      EXPECT_TRUE(r.keys_ran_out) << c.what;
      EXPECT_EQ(m.console.RowText(25), c.prompt_after) << c.what;
    } else {
      EXPECT_FALSE(r.keys_ran_out) << c.what;
    }
    // Bears only on the FIELD NAME case: leaving the definition there must not create a header.
    EXPECT_FALSE(m.FileExists("A:DB.HDR") && std::string(c.what) == "at FIELD NAME") << c.what;
  }
}

TEST(KxBaseMenu, UnknownCommandBeepsAndShowsTheMenuAgain) {
  HeadlessMachine m;
  MakeDatabase(m, "A:DB", {{"X", 1}}, std::string(255, '\\'), "");
  // The three letters can be typed but form no command, so Menu beeps and draws itself again.
  RunResult r = m.Run(RunKxBase, "a{ENTER}db{ENTER}xya{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.beeps(), 1);
  EXPECT_EQ(m.console.RowText(1), "A:DB: 0 Records");
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
}

TEST(KxBaseLoading, CountsRecordsUpToTheEndMarker) {
  HeadlessMachine m;
  Layout layout = MakeLayout({{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}});
  // Each entry has two letters for each of the three fields and four digits, 10 bytes in all. The
  // second one, which starts with a slash, is counted like the others, so the menu shows 3.
  std::string index = "SMBO020001/OBO020002JONY100003" + std::string(10, '\\');
  MakeDatabase(m, "A:CLIENTS", layout.fields, index, "");
  m.Run(RunKxBase, "a{ENTER}clients{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 3 Records");
  EXPECT_EQ(m.context.record_count, 3);
  EXPECT_EQ(m.context.record_length, 30);
  EXPECT_EQ(m.context.entry_size, 10);
  EXPECT_EQ(m.context.field_count, 3);
  // The arrays in the context count fields from 1, so 2 is CITY and 3 is ZIP.
  EXPECT_EQ(m.context.field_names[2], "CITY");
  EXPECT_EQ(m.context.field_lengths[3], 5);
}

// An index may simply stop, or be filled up with NUL bytes. Both must end the count like a proper
// end entry; here two entries of 6 bytes are followed by one or the other.
TEST(KxBaseLoading, IndexWithoutEndMarkerOrWithNulTail) {
  for (std::string tail : {std::string(), std::string(118, '\0')}) {
    HeadlessMachine m;
    MakeDatabase(m, "A:DB", {{"NAME", 5}}, "AB0001CD0002" + tail, "");
    m.Run(RunKxBase, "a{ENTER}db{ENTER}");
    EXPECT_EQ(m.console.RowText(1), "A:DB: 2 Records");
  }
}

TEST(KxBaseLoading, WarnsWhenDataFileIsMuchLongerThanTheIndex) {
  // One record of 5 + 1 bytes: 4096 bytes of slack are normal, one record more is not.
  struct Case {
    size_t data_bytes;
    bool warning;
  } cases[] = {{6 + 4096, false}, {6 + 4096 + 6, true}};
  // The first size leaves exactly 4096 bytes beyond the one record and passes; the second holds 6
  // bytes more, room for a second record that the index does not know.
  for (const Case& c : cases) {
    HeadlessMachine m;
    MakeDatabase(m, "A:DB", {{"NAME", 5}}, "AB0001" + std::string(6, '\\'), std::string(c.data_bytes, ' '));
    m.Run(RunKxBase, "a{ENTER}db{ENTER}");
    if (c.warning) {
      EXPECT_EQ(m.console.RowText(1), "INDEX appears to be incorrect.");
      EXPECT_EQ(m.console.RowText(2), "  (This is normal for a newly");
      EXPECT_EQ(m.console.RowText(3), "   cloned database).");
      EXPECT_EQ(m.console.RowText(4), "  You should run 'KX-FIX',");
      EXPECT_EQ(m.console.RowText(5), "  or SORt the Database.");
      EXPECT_EQ(m.console.RowText(25), "Please Press [ENTER]:");
      EXPECT_EQ(m.console.beeps(), 1);
    } else {
      EXPECT_EQ(m.console.RowText(1), "A:DB: 1 Records");
    }
  }
}

TEST(KxBaseLoading, DamagedHeaderEndsWithoutChangingFiles) {
  // A length over 65, a length of 0, a length that is no number, and a header without any field.
  for (std::string header : {"NAME\r\n 66\r\n", "NAME\r\n 0\r\n", "NAME\r\nlong\r\n", ""}) {
    HeadlessMachine m;
    m.WriteFile("A:DB.HDR", header);
    m.WriteFile("A:DB.INX", "AB0001");
    m.WriteFile("A:DB.DTA", "AB   \r");
    RunResult r = m.Run(RunKxBase, "a{ENTER}db{ENTER}");
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_FALSE(r.exit.error.empty());
    EXPECT_EQ(m.ReadFile("A:DB.HDR"), header);
    EXPECT_EQ(m.ReadFile("A:DB.INX"), "AB0001");
    EXPECT_EQ(m.ReadFile("A:DB.DTA"), "AB   \r");
    // The screen is cleared before the program ends, so no question is left on the prompt row.
    EXPECT_EQ(m.console.RowText(25), "");
  }
}

TEST(KxBaseLoading, DamagedHeaderSaysWhatIsWrongWithIt) {
  std::string too_many;
  // One field more than the 41 allowed, each with a valid length, so that only the count is wrong.
  for (int i = 0; i < 42; ++i) too_many += "F\r\n 1\r\n";
  struct Case {
    const char* db;
    const char* keys;
    std::string header;
    const char* error;
  } cases[] = {
      {"A:DB", "a{ENTER}db{ENTER}", "NAME\r\n 66\r\n", "A:DB.HDR is damaged: its field lengths are not 1 to 65."},
      {"A:DB", "a{ENTER}db{ENTER}", "", "A:DB.HDR is damaged: it defines no field."},
      {"A:DB", "a{ENTER}db{ENTER}", too_many, "A:DB.HDR is damaged: it defines more than 41 fields."},
      // No access code makes an empty header readable: it is not the code's fault.
      {"A:DB!", "a{ENTER}db!{ENTER}xy{ENTER}", "", "A:DB!.HDR is damaged: it defines no field."},
      {"A:DB!", "a{ENTER}db!{ENTER}xy{ENTER}", "NAME\r\n 20\r\n", "The access code does not open A:DB!."},
  };
  // The last case puts a plain header under a protected name. The key from the typed code turns
  // its length line into something that is no length, and this is reported as a wrong code and not
  // as damage.
  for (const Case& c : cases) {
    HeadlessMachine m;
    m.WriteFile(std::string(c.db) + ".HDR", c.header);
    RunResult r = m.Run(RunKxBase, c.keys);
    EXPECT_FALSE(r.keys_ran_out) << c.error;
    EXPECT_EQ(r.exit.error, c.error);
  }
}

// Without a single key the program reaches the command question, as a program that hands back
// needs.
TEST(KxBaseHandOver, NegativeRecordLengthLoadsAtOnce) {
  HeadlessMachine m;
  MakeDatabase(m, "A:DB", {{"NAME", 5}, {"AGE#", 3}}, "ABCD0001" + std::string(8, '\\'), "ABCDE12 \r");
  m.context.database = "A:DB";
  m.context.record_length = -1;
  m.Run(RunKxBase);
  EXPECT_EQ(m.console.RowText(1), "A:DB: 1 Records");
  // The mark of -1 has given way to the real length, 5 + 3, so the context no longer asks for a
  // load.
  EXPECT_EQ(m.context.record_length, 8);
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
}

TEST(KxBaseHandOver, BackslashAsksTheDriveWithoutNotice) {
  HeadlessMachine m;
  // The backslash stands where a database name would be; the empty row 1 below shows that the
  // notice was left out.
  m.context.database = "\\";
  m.Run(RunKxBase);
  EXPECT_EQ(m.console.RowText(1), "");
  EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:");
}

TEST(KxBaseHandOver, UnloadableDatabaseFallsBackToTheDriveQuestion) {
  // An empty name, a database that is not there, and a name that is no proper one all count as
  // missing. StartUp then runs a second time with the mark used up, so the run comes to rest at a
  // question and does not keep trying to load.
  for (std::string db : {"", "A:GONE", "Z:../X"}) {
    HeadlessMachine m;
    m.context.database = db;
    m.context.record_length = -1;
    RunResult r = m.Run(RunKxBase);
    EXPECT_TRUE(r.keys_ran_out) << db;
    EXPECT_EQ(m.console.RowText(1), "") << db;  // no notice after a failed load
    EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:") << db;
  }
}

}  // namespace
}  // namespace kx
