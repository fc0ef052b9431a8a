/*
 * Plays scripted keys into the export program on a HeadlessMachine and checks the screen, the
 * files and the context it hands back. The databases are written first, then HandedFromBase
 * prepares the context, then Run starts the program from its first question. When a script ends
 * while the program still wants a key, keys_ran_out is set and the screen can be checked at that
 * very question. Many tests therefore run the same script again with a few more keys to look one
 * step further. Files stay on the machine's drives between such runs, so a later check can meet
 * the output of an earlier one.
 */
#include "export/kx_expor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_test_fixture.h"
#include "platform/files/fault_injection.h"

namespace kx {
namespace {

// Gives the text as it reads in a row when it starts at column col, counted from 1, so col 33
// means 32 spaces in front. The caller works out the column: 13 characters on 80 columns start at
// (80 - 13) / 2 = 33. A col below 1 would turn into a huge length.
std::string Centered(int col, const std::string& text) { return std::string(static_cast<size_t>(col - 1), ' ') + text; }

// Records go out in index order, the deleted one left out and taking no row.
TEST(KxExpor, WritesEachFormatInIndexOrder) {
  struct Case {
    const char* key;
    const char* file;
    std::string bytes;
  };
  // BAKER's blank amount tells the formats apart: 0 in the first three, spaces in the text file
  // and nothing between the separators in CSV. The cell file puts names and rules in rows 1 and 2,
  // so ADAMS is in row 3. DIF carries the same two heading rows but leaves them out of its TUPLES
  // count, which is 3.
  const Case cases[] = {
      {"M", "B:CLIENTS.WS", Lines({"\"ADAMS\",.25", "\"BAKER\",0", "\"SMITH\",12.5"})},
      {"V", "B:CLIENTS.VC",
       Lines({"/GRM", "/W1", "/GOC", "/GC9", ">A1:\"NAME", ">B1:\"AMT#", ">A2:\"======", ">B2:\"=====",
              ">A3:\"ADAMS", ">B3:.25", ">A4:\"BAKER", ">B4:0", ">A5:\"SMITH", ">B5:12.5", "/X>A1:>C4:"})},
      {"D", "B:CLIENTS.DIF",
       Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,2", "\"\"", "TUPLES", "0,3", "\"\"", "DATA", "0,0", "\"\"",  //
              "-1,0", "BOT", "1,0", "\"NAME\"", "1,0", "\"AMT#\"",                                              //
              "-1,0", "BOT", "1,0", "\"======\"", "1,0", "\"=====\"",                                           //
              "-1,0", "BOT", "1,0", "\"ADAMS\"", "0,.25", "V",                                                  //
              "-1,0", "BOT", "1,0", "\"BAKER\"", "0,0", "V",                                                    //
              "-1,0", "BOT", "1,0", "\"SMITH\"", "0,12.5", "V",                                                 //
              "-1,0", "EOD"})},
      {"T", "B:CLIENTS.TXT", Lines({"ADAMS 0.25 ", "BAKER      ", "SMITH 12.50"})},
      // A heading row; BAKER's blank amount is no number.
      {"C", "B:CLIENTS.CSV", Lines({"NAME,AMT#", "ADAMS,.25", "BAKER,", "SMITH,12.5"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    HeadlessMachine m;
    WriteClients(m);
    HandedFromBase(m);
    // Both files are kept as one string and compared after the run, to show that the export leaves
    // the database's bytes alone.
    const std::string before = m.ReadFile("A:CLIENTS.DTA") + m.ReadFile("A:CLIENTS.INX");
    // The other formats stop for the output disk before writing. An extra Enter for T would answer
    // the closing pause instead and leave the program before its last screen is checked.
    const bool pause = std::string(c.key) != "T";
    RunResult r = m.Run(RunKxExpor, std::string("A{ENTER}CLIENTS{ENTER}") + c.key + "{ENTER}B{ENTER}" +
                                        (pause ? "{ENTER}" : ""));
    // Still waiting for a key means the program stands at its closing pause, so the rows below are
    // those of a finished export.
    ASSERT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.ReadFile(c.file), c.bytes);
    EXPECT_EQ(m.console.RowText(10), Centered(33, "Processing..."));
    EXPECT_EQ(m.console.RowText(24), std::string("File ") + c.file + " is created.");
    EXPECT_EQ(m.console.RowText(25), " Press (ENTER):") << m.console.Dump();
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA") + m.ReadFile("A:CLIENTS.INX"), before);
  }
}

// A database just defined: its index is 255 backslashes and its data file
// not made yet.
TEST(KxExpor, NewlyDefinedDatabase) {
  HeadlessMachine m;
  m.WriteFile("A:NEW.HDR", "NAME\r\n 6\r\nAMT#\r\n 5\r\n");
  m.WriteFile("A:NEW.INX", std::string(255, '\\'));
  HandedFromBase(m);
  // This script stops at the disk pause, where the count is already on the screen.
  RunResult r = m.Run(RunKxExpor, "A{ENTER}NEW{ENTER}D{ENTER}B{ENTER}");
  EXPECT_EQ(m.console.RowText(24), "FOUND 0 RECORDS");
  // Enter at the disk pause writes the DIF file, Escape at the closing pause brings back the
  // format menu, and M then writes a second file in the same run.
  r = m.Run(RunKxExpor, "A{ENTER}NEW{ENTER}D{ENTER}B{ENTER}{ENTER}{ESC}M{ENTER}B{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(24), "File B:NEW.WS is created.");
  EXPECT_EQ(m.ReadFile("B:NEW.WS"), "");
  // With no records the DIF file still has its two heading rows, while TUPLES says 0.
  EXPECT_EQ(m.ReadFile("B:NEW.DIF"),
            Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,2", "\"\"", "TUPLES", "0,0", "\"\"", "DATA", "0,0", "\"\"",
                   "-1,0", "BOT", "1,0", "\"NAME\"", "1,0", "\"AMT#\"", "-1,0", "BOT", "1,0", "\"======\"", "1,0",
                   "\"=====\"", "-1,0", "EOD"}));
  // A missing data file counts as empty here, and the export must not create it.
  EXPECT_FALSE(m.FileExists("A:NEW.DTA"));
}

TEST(KxExpor, ScreensOfTheDialogue) {
  HeadlessMachine m;
  WriteClients(m);
  WriteClients(m, "A:OTHER");
  // The last argument is the access code, which makes this the protected one of the three.
  WriteClients(m, "A:PAY!", "x");
  HandedFromBase(m);

  RunResult r = m.Run(RunKxExpor, "A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  // The databases of the drive, five to a row, without their extension.
  EXPECT_EQ(m.console.RowText(6), "CLIENTS       OTHER         PAY!");
  EXPECT_EQ(m.console.RowText(25), "Name of Database:");

  r = m.Run(RunKxExpor, "A{ENTER}other{ENTER}");
  // A name typed in small letters is found, and shows in capitals on the row where the list began.
  EXPECT_EQ(m.console.RowText(6), "OTHER");
  EXPECT_EQ(m.console.RowText(23), "Export to MailMerge, Visicalc,");
  EXPECT_EQ(m.console.RowText(24), "   Dif, Text-editor, or Csv:");
  EXPECT_EQ(m.console.RowText(25), "(M,V,D,T,C):");

  r = m.Run(RunKxExpor, "A{ENTER}OTHER{ENTER}D{ENTER}A{ENTER}");
  // The count stands on a line of its own above the pause.
  EXPECT_EQ(m.console.RowText(24), "FOUND 3 RECORDS");
  EXPECT_EQ(m.console.RowText(25), "Put output disk in A: & Press (ENTER):");
  EXPECT_EQ(m.context.record_count, 3);
  // At the disk pause nothing is written yet, so the user can still change the disk or escape
  // without leaving a file.
  EXPECT_FALSE(m.FileExists("A:OTHER.DIF"));

  // Escape at the last pause: the menu again, the lines of the last run gone.
  r = m.Run(RunKxExpor, "A{ENTER}OTHER{ENTER}D{ENTER}A{ENTER}{ENTER}{ESC}");
  EXPECT_TRUE(m.FileExists("A:OTHER.DIF"));
  EXPECT_EQ(m.console.RowText(22), "");
  EXPECT_EQ(m.console.RowText(23), "Export to MailMerge, Visicalc,");
  EXPECT_EQ(m.console.RowText(24), "   Dif, Text-editor, or Csv:");
  EXPECT_EQ(m.console.RowText(25), "(M,V,D,T,C):");

  r = m.Run(RunKxExpor, "A{ENTER}PAY!{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "Access code:" + std::string(53, '.'));
}

TEST(KxExpor, FortyColumns) {
  HeadlessMachine m;
  for (const char* db : {"A:ONE", "A:TWO", "A:THREE", "A:FOUR"}) WriteClients(m, db);
  // The database named in the context must be one that exists here, so A:ONE takes the place of
  // the default.
  HandedFromBase(m, "A:ONE");
  m.context.screen_width = 40;
  m.context.foreground = 14;
  m.context.background = 1;
  RunResult r = m.Run(RunKxExpor, "A{ENTER}");
  EXPECT_EQ(m.console.width(), 40);
  // The attribute holds the background times 16 plus the foreground, here 1 * 16 + 14 = 30, so the
  // colors of the context are in use.
  EXPECT_EQ(m.console.CellAt(3, 3).attr, 1 * 16 + 14);
  // Names stand 14 columns apart, so three fit on a row of 40: they start at columns 1, 15 and 29.
  // They come out in alphabetical order, not in the order they were made, and the fourth goes to
  // the next row.
  EXPECT_EQ(m.console.RowText(6), "FOUR          ONE           THREE");
  EXPECT_EQ(m.console.RowText(7), "TWO");
  // T has no disk pause, so the last Enter answers the closing pause and starts the hand-back.
  r = m.Run(RunKxExpor, "A{ENTER}ONE{ENTER}T{ENTER}B{ENTER}{ENTER}");
  EXPECT_EQ(r.exit.target, "KX-BASE");
  EXPECT_EQ(m.console.RowText(12), Centered(7, "Transferring to KX-Base..."));
}

// Escape before a format is chosen hands back at once; after, it shows the
// format menu again, and Escape there hands back.
TEST(KxExpor, EscapeRoads) {
  struct Case {
    const char* what;
    const char* script;
    // False means the script ends with the program waiting at the format menu.
    bool handed_back;
    std::vector<const char*> files;  // on drive B afterwards
  };
  // One Escape after a format was chosen leads to the menu, a second one hands back. In "at the
  // disk pause" there is only one, so the run ends at the menu with no file. In "at the last
  // pause: one more file" the Escape comes after the first file is written, so both files remain.
  const Case cases[] = {
      {"at the first question", "{ESC}", true, {}},
      {"at the name", "A{ENTER}{ESC}", true, {}},
      {"at the format menu", "A{ENTER}CLIENTS{ENTER}{ESC}", true, {}},
      {"at the output drive, then another format", "A{ENTER}CLIENTS{ENTER}V{ENTER}{ESC}M{ENTER}B{ENTER}{ENTER}{ENTER}",
       true, {"B:CLIENTS.WS"}},
      {"at the disk pause", "A{ENTER}CLIENTS{ENTER}M{ENTER}B{ENTER}{ESC}", false, {}},
      {"twice after a format", "A{ENTER}CLIENTS{ENTER}M{ENTER}{ESC}{ESC}", true, {}},
      {"at the last pause: one more file", "A{ENTER}CLIENTS{ENTER}M{ENTER}B{ENTER}{ENTER}{ESC}T{ENTER}B{ENTER}{ENTER}",
       true, {"B:CLIENTS.WS", "B:CLIENTS.TXT"}},
      {"at the last pause, then at the menu", "A{ENTER}CLIENTS{ENTER}T{ENTER}B{ENTER}{ESC}{ESC}", true,
       {"B:CLIENTS.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteClients(m);
    HandedFromBase(m);
    RunResult r = m.Run(RunKxExpor, c.script);
    if (c.handed_back) {
      EXPECT_FALSE(r.keys_ran_out) << m.console.Dump();
      EXPECT_EQ(r.exit.target, "KX-BASE");
      EXPECT_EQ(m.context.database, "A:CLIENTS");
      EXPECT_EQ(m.context.record_length, -11);
    } else {
      EXPECT_TRUE(r.keys_ran_out);
      EXPECT_EQ(m.console.RowText(25), "(M,V,D,T,C):") << m.console.Dump();
    }
    std::vector<std::string> files;
    // All five possible names are tried, so a file left by an abandoned format shows up too. The
    // files of a case must be listed in this same order, since the two lists are compared item by
    // item.
    for (const char* f : {"B:CLIENTS.WS", "B:CLIENTS.VC", "B:CLIENTS.DIF", "B:CLIENTS.TXT", "B:CLIENTS.CSV"}) {
      if (m.FileExists(f)) files.push_back(f);
    }
    // The case holds plain character pointers; turning them into strings compares the names and
    // not their addresses.
    EXPECT_EQ(files, std::vector<std::string>(c.files.begin(), c.files.end()));
  }
  // Escape at the output drive question after V leaves a pure mail-merge file.
  HeadlessMachine m;
  WriteClients(m);
  HandedFromBase(m);
  m.Run(RunKxExpor, "A{ENTER}CLIENTS{ENTER}V{ENTER}{ESC}M{ENTER}B{ENTER}{ENTER}{ENTER}");
  // No line of the abandoned cell format, such as "/GRM", may be carried over into this file.
  EXPECT_EQ(m.ReadFile("B:CLIENTS.WS"), Lines({"\"ADAMS\",.25", "\"BAKER\",0", "\"SMITH\",12.5"}));
}

TEST(KxExpor, WrongDriveOrNameAsksAgain) {
  struct Case {
    const char* what;
    const char* script;
  };
  const Case cases[] = {
      {"drive not ready", "C{ENTER}"},
      {"no database on the drive", "B{ENTER}"},
      {"no such database", "A{ENTER}NOPE{ENTER}"},
  };
  // The three mistakes are found at different questions but give one message with the same two
  // ways on: Enter returns to the drive question, even when the name was wrong, and Escape leaves.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteClients(m);
    HandedFromBase(m);
    RunResult r = m.Run(RunKxExpor, c.script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), "ERROR IN FILE SPECIFICATION. Press (ENTER):") << m.console.Dump();
    r = m.Run(RunKxExpor, std::string(c.script) + "{ENTER}");
    EXPECT_EQ(m.console.RowText(25), "Which drive has input Database:");
    // Escape at the message hands back.
    r = m.Run(RunKxExpor, std::string(c.script) + "{ESC}");
    EXPECT_EQ(r.exit.target, "KX-BASE");
    EXPECT_EQ(m.context.database, "A:CLIENTS");
  }
}

// Exported with its code, a protected database gives the same file as the
// same records unprotected; a wrong code or a damaged header writes nothing.
TEST(KxExpor, ProtectedDatabase) {
  // Only the first element names std::pair; the others take their type from it.
  for (auto [key, ext] : {std::pair{"M", "WS"}, {"V", "VC"}, {"D", "DIF"}, {"T", "TXT"}}) {
    SCOPED_TRACE(key);
    HeadlessMachine m;
    WriteClients(m, "A:PAY!", "Secret1");
    WriteClients(m, "A:PAY");
    // The code handed in differs from "Secret1", the code typed for the export. If the program
    // left the typed code in the context, the check after the run would see it.
    HandedFromBase(m, "A:CLIENTS", "code of clients");
    // For T the first of the two Enters at the end already answers the closing pause, and the
    // second is left over. The other formats use one for the disk pause and one for the closing
    // pause.
    const std::string tail = std::string(key) + "{ENTER}B{ENTER}{ENTER}{ENTER}";
    RunResult r = m.Run(RunKxExpor, "A{ENTER}PAY!{ENTER}Secret1{ENTER}" + tail);
    EXPECT_EQ(r.exit.target, "KX-BASE");
    // Handed back as it was handed: the main program reloads its own database
    // with its own code.
    EXPECT_EQ(m.context.database, "A:CLIENTS");
    EXPECT_EQ(m.context.access_code, "code of clients");
    // The context is prepared afresh, so the second export starts without the code of the first.
    HandedFromBase(m);
    r = m.Run(RunKxExpor, "A{ENTER}PAY{ENTER}" + tail);
    // Without this check two missing files might compare as equal.
    ASSERT_TRUE(m.FileExists(std::string("B:PAY!.") + ext));
    EXPECT_EQ(m.ReadFile(std::string("B:PAY!.") + ext), m.ReadFile(std::string("B:PAY.") + ext));
  }

  HeadlessMachine m;
  WriteClients(m, "A:PAY!", "Secret1");
  // A database whose length line does not read 1 to 65.
  m.WriteFile("A:BROKEN.HDR", "NAME\r\n 0\r\n");
  m.WriteFile("A:BROKEN.INX", std::string(255, '\\'));
  HandedFromBase(m, "A:CLIENTS", "code of clients");
  // PAY! gets a wrong code, while BROKEN has none but gives a field width of 0. Both get the same
  // message, so the message alone does not tell a wrong code from a damaged header.
  for (const char* script : {"A{ENTER}PAY!{ENTER}Secret2{ENTER}", "A{ENTER}BROKEN{ENTER}"}) {
    SCOPED_TRACE(script);
    RunResult r = m.Run(RunKxExpor, script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), "Incorrect security code. Press (ENTER):") << m.console.Dump();
    r = m.Run(RunKxExpor, std::string(script) + "{ENTER}");
    EXPECT_EQ(m.console.RowText(25), "Which drive has input Database:");
    r = m.Run(RunKxExpor, std::string(script) + "{ENTER}{ESC}");
    EXPECT_EQ(r.exit.target, "KX-BASE");
    // The refused code must not replace the one the main program handed over.
    EXPECT_EQ(m.context.access_code, "code of clients");
  }
  // Checked once, after all the runs of both scripts, since they share this machine and its drive
  // B.
  EXPECT_TRUE(std::filesystem::is_empty(m.DrivePath('B')));
}

// A failure while the file is made leaves no file and the database as it
// was, says what went wrong and offers the format menu again.
TEST(KxExpor, FailureWhileWriting) {
  struct Case {
    const char* what;
    std::string index;  // replaces the index when not empty
    bool remove_data;
    char out_drive;
    const char* message;
  };
  // The bad index keeps the entry size of 8: "SM", "xx", then "ABCD" where the record number
  // belongs, followed by 8 backslashes that end the index. The entry is therefore found as usual
  // and fails only when its number is read.
  const Case cases[] = {
      {"output drive not ready", "", false, 'C', "Disk Not Ready"},
      {"data file missing", "", true, 'B', "File Not Found"},
      {"entry naming no record", "SMxxABCD\\\\\\\\\\\\\\\\", false, 'B', "Record Number Bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteClients(m);
    // The damage has to come after WriteClients, which makes the sound files it replaces or
    // removes.
    if (!c.index.empty()) m.WriteFile("A:CLIENTS.INX", c.index);
    if (c.remove_data) std::filesystem::remove(m.drives.Resolve("A:CLIENTS.DTA"));
    HandedFromBase(m);
    // T is used because it has no disk pause: the answer to the drive question leads straight to
    // the failure.
    const std::string script = std::string("A{ENTER}CLIENTS{ENTER}T{ENTER}") + c.out_drive + "{ENTER}";
    RunResult r = m.Run(RunKxExpor, script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(24), c.message) << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), "File not created. Press (ENTER):");
    EXPECT_EQ(m.console.beeps(), 1);
    r = m.Run(RunKxExpor, script + "{ENTER}");
    EXPECT_EQ(m.console.RowText(25), "(M,V,D,T,C):");
    // Drive B must be empty in the case of drive C as well, so a failed export does not fall back
    // to another drive.
    EXPECT_TRUE(std::filesystem::is_empty(m.DrivePath('B')));
  }
}

// A full disk or a failing device at any write or rename of the output
// leaves the file that was there before, and no temporary file beside it.
TEST(KxExpor, FailingDeviceKeepsTheOldFile) {
  int failures = 0;
  // Each round fails one file operation later than the one before, on a new machine. The first
  // round whose fault is never reached has passed the last operation, and ends the loop.
  for (int n = 1; n < 20; ++n) {
    SCOPED_TRACE(n);
    HeadlessMachine m;
    WriteClients(m);
    HandedFromBase(m);
    m.WriteFile("B:CLIENTS.WS", "old file\r\n");
    RunResult r;
    bool triggered;
    {
      // The fault covers only the export. The sample files are written before it and the results
      // read after it, so neither can use up the count or fail themselves.
      ScopedFileFaults faults(FaultPlan{.fail_at = n});
      r = m.Run(RunKxExpor, "A{ENTER}CLIENTS{ENTER}M{ENTER}B{ENTER}{ENTER}");
      // Asked while the fault plan is still in force, because the plan ends with this block.
      triggered = FileFaultTriggered();
    }
    EXPECT_TRUE(r.keys_ran_out);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m.DrivePath('B'))) {
      left.push_back(entry.path().filename().string());
    }
    // One name on the drive rules out a leftover temporary file, whatever it would be called.
    EXPECT_EQ(left, std::vector<std::string>{"CLIENTS.WS"});
    // With no fault reached, the export went through and the new contents must have replaced the
    // old file.
    if (!triggered) {
      EXPECT_EQ(m.ReadFile("B:CLIENTS.WS"), Lines({"\"ADAMS\",.25", "\"BAKER\",0", "\"SMITH\",12.5"}));
      break;
    }
    ++failures;
    EXPECT_EQ(m.ReadFile("B:CLIENTS.WS"), "old file\r\n");
    EXPECT_EQ(m.console.RowText(25), "File not created. Press (ENTER):") << m.console.Dump();
  }
  // Guards against a loop that ends in its first round and so has tested no failure at all.
  EXPECT_GE(failures, 2);  // the write and the rename at least
}

// The cell and DIF files number their rows up to 10,000: a database of 9,999
// live records gives 9,998 there, and says so; the text and CSV files take
// all.
TEST(KxExpor, MostRecordsAFormatCarries) {
  HeadlessMachine m;
  // Four characters are just enough for 9999, the highest number stored.
  const std::vector<FieldDef> fields = {{"N#", 4}};
  std::vector<Values> records;
  std::vector<int> order;
  for (int r = 1; r <= kMaxRecords; ++r) {
    // Each record holds its own number, so the last value in a file tells which record was the
    // last to go out.
    records.push_back({std::to_string(r)});
    order.push_back(r);
  }
  WriteSampleDatabase(m, "A:BIG", fields, records, "", order);
  HandedFromBase(m, "A:BIG");

  RunResult r = m.Run(RunKxExpor, "A{ENTER}BIG{ENTER}D{ENTER}B{ENTER}");
  // Two heading rows and 9998 records make 10,000 rows. The count on the screen is already the
  // reduced one, before anything is written.
  EXPECT_EQ(m.console.RowText(24), "FOUND 9998 RECORDS");
  r = m.Run(RunKxExpor, "A{ENTER}BIG{ENTER}D{ENTER}B{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(23), "Only 9998 records fit this format.");
  const std::string dif = m.ReadFile("B:BIG.DIF");
  // TUPLES must agree with the records that follow: not the 9999 in the database, and not the
  // heading rows added in.
  EXPECT_NE(dif.find("TUPLES\r\n0,9998\r\n"), std::string::npos);
  // Record 9998 is directly followed by the end of the data, so the limit drops the last record in
  // index order and no other.
  EXPECT_NE(dif.find("0,9998\r\nV\r\n-1,0\r\nEOD\r\n"), std::string::npos);
  EXPECT_EQ(dif.find("0,9999\r\nV"), std::string::npos);

  r = m.Run(RunKxExpor, "A{ENTER}BIG{ENTER}V{ENTER}B{ENTER}{ENTER}");
  const std::string cells = m.ReadFile("B:BIG.VC");
  // Record n stands in row n + 2, which puts 9998 in row 10000, the last one, with the closing
  // line right after it.
  EXPECT_NE(cells.find(">A10000:9998\r\n/X>A1:>B"), std::string::npos);
  EXPECT_EQ(cells.find(">A10001:"), std::string::npos);

  r = m.Run(RunKxExpor, "A{ENTER}BIG{ENTER}T{ENTER}B{ENTER}");
  const std::string text = m.ReadFile("B:BIG.TXT");
  // A line is 4 characters and a line end of 2, so 9999 records give 59,994 bytes, with no heading
  // row.
  EXPECT_EQ(text.size(), 9999u * 6);
  EXPECT_EQ(text.substr(text.size() - 6), "9999\r\n");
  // The notice about the limit must not appear for a format that takes every record.
  EXPECT_NE(m.console.RowText(23), "Only 9998 records fit this format.");

  r = m.Run(RunKxExpor, "A{ENTER}BIG{ENTER}C{ENTER}B{ENTER}{ENTER}");
  const std::string csv = m.ReadFile("B:BIG.CSV");
  // The heading "N#" with its line end is 4 bytes and the first two records are 3 each, 10 in all:
  // CSV values lose the padding that the text file keeps.
  EXPECT_EQ(csv.substr(0, 10), "N#\r\n1\r\n2\r\n");
  // The last two lines are 6 bytes each, so these 12 bytes show that 9999 follows 9998 and nothing
  // comes after it.
  EXPECT_EQ(csv.substr(csv.size() - 12), "9998\r\n9999\r\n");
  EXPECT_NE(m.console.RowText(23), "Only 9998 records fit this format.");
}

}  // namespace
}  // namespace kx
