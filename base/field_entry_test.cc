/*
 * Checks field entry at two levels: the clock values by direct calls, the rest by typing whole ADD
 * runs into a headless machine. The outcome of a run is read from the screen, the beep count and
 * the stored files.
 */
#include "base/field_entry.h"

#include <gtest/gtest.h>

#include "base/record_test_fixture.h"

namespace kx {
namespace {

// One-digit month, day and minute make the zero padding show: 3, 7 and 5 must come out as 03, 07
// and 05.
const DateTime k7March1986{1986, 3, 7, 14, 5, 9};

TEST(FieldEntry, AutomaticValuesComeFromTheClock) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: an ordinary field
  };
  const Case cases[] = {
      {"TIME*", "14:05"}, {"DATE*", "03-07-86"}, {"YYMMDD*", "860307"}, {"YR*", "86"},
      {"MO*", "03"},      {"DY*", "07"},         {"EMPTY*", " "},
      // The name must match exactly, case included.
      {"date*", nullptr}, {"DATE", nullptr},     {"DATE* ", nullptr},    {"XDATE*", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> value = AutomaticValue(c.name, k7March1986);
    if (c.value) {
      EXPECT_EQ(value, std::string(c.value)) << c.name;
    } else {
      EXPECT_FALSE(value.has_value()) << c.name;
    }
  }
  EXPECT_EQ(AutomaticValue("DATE*", DateTime{2005, 12, 31, 0, 0, 0}), "12-31-05");
}

TEST(FieldEntry, AutomaticFieldsAreStoredAtTheirLengthsWithoutAKey) {
  HeadlessMachine m;
  m.clock.Set(k7March1986);
  // DATE* and YYMMDD* are shorter than their values, TIME* longer.
  m.WriteFile("A:STAMPS.HDR",
              "KEY\r\n 5\r\nDATE*\r\n 6\r\nTIME*\r\n 10\r\nEMPTY*\r\n 3\r\nYYMMDD*\r\n 4\r\nYR*\r\n 2\r\n");
  // A backslash at the start of an entry marks the end of the data, so this index holds no records
  // and ADD starts at record 1.
  m.WriteFile("A:STAMPS.INX", std::string(255, '\\'));
  // Only the key is typed: the answer Y goes to the confirmation.
  RunResult r = m.Run(RunKxBase, "a{ENTER}stamps{ENTER}ADD{ENTER}K1{ENTER}Y{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  // The values are cut or filled to 5, 6, 10, 3, 4 and 2 characters: 03-07-86 loses its year,
  // 860307 becomes 8603, and the 8 blanks are 5 after 14:05 and 3 of EMPTY*.
  const std::string record = "K1   03-07-14:05        860386\r";
  EXPECT_EQ(m.ReadFile("A:STAMPS.DTA").substr(0, record.size()), record);
  // The entry takes two characters from each of the six fields (K1, 03, 14, two blanks, 86, 86),
  // then the four-digit record number 0001.
  EXPECT_EQ(m.ReadFile("A:STAMPS.INX").substr(0, 16), "K10314  86860001");

  HeadlessMachine asked;
  asked.clock.Set(k7March1986);
  asked.WriteFile("A:STAMPS.HDR", m.ReadFile("A:STAMPS.HDR"));
  asked.WriteFile("A:STAMPS.INX", std::string(255, '\\'));
  asked.Run(RunKxBase, "a{ENTER}stamps{ENTER}ADD{ENTER}K1{ENTER}");
  EXPECT_EQ(asked.console.RowText(25), "Is this OK? Y,N,or X(to stop asking)");
  EXPECT_EQ(asked.console.RowText(4), "DATE*        03-07-");  // what is shown is what is stored
  // The sixth field is on row 8; the cursor rests right after its 86, and as the row number is
  // below 24 the note starts there.
  EXPECT_EQ(asked.console.RowText(8), "YR*          86THIS DATA WAS ENTERED:");
}

TEST(FieldEntry, NumericFieldsTakeOnlyNumberCharacters) {
  HeadlessMachine m;
  m.WriteFile("A:SUMS.HDR", "NAME\r\n 10\r\nAMOUNT#\r\n 12\r\n");
  m.WriteFile("A:SUMS.INX", std::string(255, '\\'));
  m.Run(RunKxBase, "a{ENTER}sums{ENTER}ADD{ENTER}Xa{ENTER}1a2E-3d+x. q{ENTER}");
  EXPECT_EQ(m.console.beeps(), 3);  // a, x and q; the name field took its "a"
  // Nine of the twelve typed characters are taken; the accepted blank merges with the filling up
  // to 12.
  EXPECT_EQ(m.console.Row(4).substr(0, 25), "AMOUNT#      12E-3d+.    ");

  HeadlessMachine stored;
  stored.WriteFile("A:SUMS.HDR", "NAME\r\n 10\r\nAMOUNT#\r\n 12\r\n");
  stored.WriteFile("A:SUMS.INX", std::string(255, '\\'));
  stored.Run(RunKxBase, "a{ENTER}sums{ENTER}ADD{ENTER}Xa{ENTER}1a2E-3d+x. q{ENTER}Y{ENTER}");
  EXPECT_EQ(stored.ReadFile("A:SUMS.DTA").substr(0, 23), "Xa        12E-3d+.    \r");
}

TEST(FieldEntry, DittoMarksAndTheKeyFieldsFirstCharacter) {
  struct Case {
    const char* what;
    std::string script;
    int data_record;
    std::string record;
    int beeps;
  };
  // SMITH at position 1; position 2 deleted, so the first ADD reuses it.
  const std::vector<Client> clients = {{"SMITH", "BOSTON", "02134"}, {"JONES", "DENVER", "80201", 0, true}};
  // In the deleted-record case the ditto mark copies 15 slashes and the first becomes @, leaving
  // 14. Only the key field is changed this way, so /X typed as a city is stored as it stands.
  const Case cases[] = {
      {"repeats the record entered before",
       "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}KING{ENTER}\"{ENTER}'{ENTER}Y{ENTER}{ENTER}", 3,
       ClientRecord("KING", "DALLAS", "75201"), 0},
      {"repeats the record shown before",
       "DIS{ENTER}#1{ENTER}{ENTER}ADD{ENTER}KING{ENTER}\"{ENTER}'{ENTER}Y{ENTER}{ENTER}", 2,
       ClientRecord("KING", "BOSTON", "02134"), 0},
      {"with no earlier value stores blanks", "ADD{ENTER}GREEN{ENTER}\"{ENTER}'{ENTER}Y{ENTER}{ENTER}", 2,
       ClientRecord("GREEN", "", ""), 0},
      {"a key repeated from a deleted record stays live",
       "DIS{ENTER}#2{ENTER}{ENTER}ADD{ENTER}\"{ENTER}X{ENTER}1{ENTER}Y{ENTER}{ENTER}", 2,
       ClientRecord("@" + std::string(14, '/'), "X", "1"), 1},
      {"a typed slash", "ADD{ENTER}/KEY{ENTER}{ENTER}{ENTER}Y{ENTER}{ENTER}", 2, ClientRecord("@KEY", "", ""), 1},
      {"a typed backslash", "ADD{ENTER}\\KEY{ENTER}/X{ENTER}{ENTER}Y{ENTER}{ENTER}", 2,
       ClientRecord("@KEY", "/X", ""), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ClientsAfter(clients, c.script);
    // The last {ENTER} of each script is an empty key, which makes ADD return to the menu.
    EXPECT_EQ(m->console.RowText(25), "Your Command:");
    EXPECT_EQ(m->ReadFile("A:CLIENTS.DTA").substr(static_cast<size_t>(c.data_record - 1) * 31, 31), c.record);
    EXPECT_EQ(m->console.beeps(), c.beeps);
  }
}

}  // namespace
}  // namespace kx
