// Runs the real kx-impor binary in a real pseudo-terminal (a detached tmux
// session) and types what a person would.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "platform/files/drives.h"
#include "testing/child_process.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using KxImporTerminal = TerminalTest;

// Follows a coded database from its header to its stored records: only A:PAY!.HDR exists at the
// start, so the program has to make the data file itself, and the test then reads it back with the
// same key.
TEST_F(KxImporTerminal, ImportsIntoAProtectedDatabase) {
  const std::filesystem::path program = BinDir() / "kx-impor";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const std::filesystem::path data = MakeDataFolder("AB");
  const std::vector<FieldDef> fields = {{"NAME", 8}, {"CITY", 12}};
  // A header formatted with a key is what makes the program ask for the access code. The unnamed
  // stream closes at the end of the statement, so the bytes are on disk before the program starts.
  std::ofstream(data / "A" / "PAY!.HDR", std::ios::binary) << FormatHeader(fields, DeriveKey("KEY9"));
  // The comma inside the quotes of "BOSTON, MA" belongs to the value and must not start a third
  // field.
  std::ofstream(data / "B" / "NAMES.WS", std::ios::binary) << "\"SMITH\",\"BOSTON, MA\"\r\n\"JONES\",\"AUSTIN\"\r\n";
  {
    TerminalSession term(data, program.string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has the input file:")) << term.Screen();
    EXPECT_NE(term.Screen().find("\u2551             KX-IMPOR              \u2551"), std::string::npos)
        << term.Screen();
    // These four answers are sent without waiting for their questions, so a short pause follows
    // each one. The access code and the format wait for their prompts instead.
    for (const char* answer : {"b", "names.ws", "a", "pay!"}) {
      term.Line(answer);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("Access code:")) << term.Screen();
    term.Line("KEY9");
    ASSERT_TRUE(term.WaitFor("of the input file? (1,2,3,4):")) << term.Screen();
    term.Line("1");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    // The report stays in the terminal after the program has ended, with the
    // answers as typed and no trace of the code.
    const std::string screen = term.Screen();
    // The code is echoed as four dots for the four characters of KEY9. The file and the database
    // are typed in small letters and reported in capitals.
    for (const char* line : {"What's the database name:pay!", "Access code:....", "File B:NAMES.WS",
                             "database A:PAY!", "Records imported: 2"}) {
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
    EXPECT_EQ(screen.find("KEY9"), std::string::npos) << screen;
  }
  Drives drives(data);
  RecordFile records;
  // The record length is 8 + 12 for the fields and 1 for the carriage return, 21 bytes. It has to
  // agree with the header, or the reads would start in the middle of a record.
  records.Open(drives, "A:PAY!", ".DTA", 21, DeriveKey("KEY9"));
  EXPECT_EQ(records.Read(1), "SMITH   BOSTON, MA  \r");
  EXPECT_EQ(records.Read(2), "JONES   AUSTIN      \r");
}

// At a terminal, a database that holds records asks whether the new ones
// are added or replace them.
TEST_F(KxImporTerminal, AsksToAddOrReplace) {
  const std::filesystem::path data = MakeDataFolder("AB");
  // One field of 6 characters gives records of 7 bytes with the carriage return, and a header
  // without a code, so no access code is asked for.
  std::ofstream(data / "A" / "CLIENTS.HDR", std::ios::binary) << "NAME\r\n 6\r\n";
  // One record, then the end record: a backslash filled with blanks to the same 7 bytes.
  std::ofstream(data / "A" / "CLIENTS.DTA", std::ios::binary) << "SMITH \r\\      ";
  // The index entry is the first two letters of the field and the record number in four digits, SM
  // and 0001. Backslashes fill the entry after it.
  std::ofstream(data / "A" / "CLIENTS.INX", std::ios::binary) << "SM0001\\\\\\\\\\\\";
  std::ofstream(data / "B" / "NEW.CSV", std::ios::binary) << "NAME\r\nJONES\r\n";
  {
    TerminalSession term(data, (BinDir() / "kx-impor").string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has the input file:")) << term.Screen();
    for (const char* answer : {"b", "new.csv", "a", "clients", "4"}) {
      term.Line(answer);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("A:CLIENTS holds 1 record. Add the new ones after it, or Replace it? (A,R):"))
        << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    EXPECT_NE(term.Screen().find("Added after the 1 record there: A:CLIENTS holds 2 records."), std::string::npos)
        << term.Screen();
  }
  // JONES takes the place of the end record, which moves 7 bytes further on; SMITH stays where it
  // was.
  EXPECT_EQ(ReadAll(data / "A" / "CLIENTS.DTA"), "SMITH \rJONES \r\\      ");
}

// The road through both halves: the main program exports its database from
// the utilities menu, and the import program reads the file into another
// database of the same fields.
TEST_F(KxImporTerminal, ExportFromTheMainProgramThenImport) {
  // The test does not start kx-expor by name, but it is checked too, so that a missing binary
  // shows here and not as a prompt that fails to appear.
  for (const char* name : {"kx-base", "kx-expor", "kx-impor"}) {
    ASSERT_TRUE(std::filesystem::exists(BinDir() / name)) << name;
  }
  const std::filesystem::path data = MakeDataFolder("AB");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(data / "A" / name, std::ios::binary) << bytes;
  };
  write("CLIENTS.HDR", "NAME\r\n 10\r\nCITY\r\n 12\r\nAMT#\r\n 6\r\n");
  // The fields take 10 + 12 + 6 characters, so a record is 29 bytes with its carriage return, and
  // the end record is a backslash and 28 blanks.
  write("CLIENTS.DTA", "SMITH     BOSTON, MA  12.50 \rO\"NEIL    AUSTIN      -3    \r\\" + std::string(28, ' '));
  write("CLIENTS.INX", "SMBO120001O\"AU-30002" + std::string(10, '\\'));
  write("COPY.HDR", "NAME\r\n 10\r\nCITY\r\n 12\r\nAMT#\r\n 6\r\n");
  // COPY has a header and an index of backslashes but no data file; the import has to create that.
  write("COPY.INX", std::string(255, '\\'));
  {
    TerminalSession term(data, (BinDir() / "kx-base").string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Database name:")) << term.Screen();
    term.Line("clients");
    ASSERT_TRUE(term.WaitFor("A:CLIENTS: 2 Records")) << term.Screen();
    term.Keys("F8");
    ASSERT_TRUE(term.WaitFor("4. Export a database")) << term.Screen();
    term.Line("4");
    ASSERT_TRUE(term.WaitFor("Which drive has input Database:")) << term.Screen();
    term.Line("a");
    ASSERT_TRUE(term.WaitFor("Name of Database:")) << term.Screen();
    term.Line("clients");
    ASSERT_TRUE(term.WaitFor("(M,V,D,T,C):")) << term.Screen();
    term.Line("m");
    ASSERT_TRUE(term.WaitFor("Which drive for output file:")) << term.Screen();
    term.Line("b");
    ASSERT_TRUE(term.WaitFor("Put output disk in B:")) << term.Screen();
    // An empty line answers the request for the output disk, and the export goes on.
    term.Line("");
    ASSERT_TRUE(term.WaitFor("File B:CLIENTS.WS is created.")) << term.Screen();
  }
  {
    TerminalSession term(data, (BinDir() / "kx-impor").string());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive has the input file:")) << term.Screen();
    for (const char* answer : {"b", "clients.ws", "a", "copy", "1"}) {
      term.Line(answer);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    EXPECT_NE(term.Screen().find("Records imported: 2"), std::string::npos) << term.Screen();
  }
  // The values come back as they were, the number in its shortest form.
  EXPECT_EQ(ReadAll(data / "A" / "COPY.DTA"),
            "SMITH     BOSTON, MA  12.5  \rO\"NEIL    AUSTIN      -3    \r\\" + std::string(28, ' '));
  // Two entries of 10 bytes, each with two characters of every field and the record number, then a
  // backslash and 9 blanks. The 255 backslashes are gone, so the index was written anew.
  EXPECT_EQ(ReadAll(data / "A" / "COPY.INX"), "SMBO120001O\"AU-30002\\" + std::string(9, ' '));
}

}  // namespace
}  // namespace kx
