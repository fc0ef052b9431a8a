#include "base/record_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/record_test_fixture.h"
#include "common/database/header_file.h"
#include "common/database/scrambler.h"

namespace kx {
namespace {

using RecordStore = ClientsTest;

TEST(RecordStoreAdd, AddingToAnEmptyDatabase) {
  auto empty = [](HeadlessMachine& m) {
    m.WriteFile("A:CLIENTS.HDR", "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
    m.WriteFile("A:CLIENTS.INX", std::string(255, '\\'));
  };
  const std::string add = "ADD{ENTER}SMITH{ENTER}BOSTON{ENTER}02134{ENTER}";

  auto m = ClientsAfter(empty, add);
  EXPECT_EQ(m->console.RowText(1).substr(0, 14), "ADDING AT # 1 ");
  // Nothing stored yet; only the data end marker after the chosen slot.
  EXPECT_EQ(m->ReadFile("A:CLIENTS.INX"), std::string(255, '\\'));
  EXPECT_EQ(m->ReadFile("A:CLIENTS.DTA"), std::string(31, '\0') + DataEnd());

  m = ClientsAfter(empty, add + "Y{ENTER}");
  EXPECT_EQ(m->console.RowText(1), "ADDING AT # 2");
  // The entry of record 1 and the 10-byte end marker over the new index's
  // 255 backslashes; data record 1, its end marker, and the end marker the
  // next slot choice wrote after record 2.
  EXPECT_EQ(m->ReadFile("A:CLIENTS.INX"), "SMBO020001" + std::string(245, '\\'));
  EXPECT_EQ(m->ReadFile("A:CLIENTS.DTA"), ClientRecord("SMITH", "BOSTON", "02134") + DataEnd() + DataEnd());

  m = ClientsAfter(empty, add + "Y{ENTER}{ENTER}");  // an empty key field stores nothing
  EXPECT_EQ(m->console.RowText(1), "A:CLIENTS: 1 Records");
  EXPECT_EQ(m->ReadFile("A:CLIENTS.INX"), "SMBO020001" + std::string(245, '\\'));
}

TEST_F(RecordStore, DeletingMarksTheEntryAndSlashesTheRecord) {
  MakeClients(FiveClients());
  Base("DEL{ENTER}#3{ENTER}DELETE{ENTER}");
  EXPECT_EQ(m.console.RowText(1).substr(0, 27), "RECORD # 3         Deleted.");
  EXPECT_EQ(Dta(), ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("JONES", "DENVER", "80201") +
                       DeletedClient() + ClientRecord("MILLER", "CHICAGO", "60601") +
                       ClientRecord("DAVIS", "SEATTLE", "98101") + DataEnd());
  EXPECT_EQ(Inx(), "SMBO020001JODE800002/RAU730003MICH600004DASE980005" + IndexEnd());
}

TEST_F(RecordStore, AddReusesTheDeletedSlotThenAppends) {
  const std::string del_add = "DEL{ENTER}#3{ENTER}delete{ENTER}{ENTER}ADD{ENTER}";
  EXPECT_EQ(ClientsAfter(FiveClients(), del_add)->console.RowText(1), "ADDING AT # 3");
  const std::string stored = del_add + "GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}";
  EXPECT_EQ(ClientsAfter(FiveClients(), stored)->console.RowText(1), "ADDING AT # 6");

  MakeClients(FiveClients());
  Base(stored + "{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 5 Records");  // n stayed put on reuse

  // Data record 3 holds the new record; the end marker at 6 is the fixture's,
  // the one at 7 was written when the slot at the end was chosen.
  EXPECT_EQ(Dta(), ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("JONES", "DENVER", "80201") +
                       ClientRecord("GREEN", "DALLAS", "75201") + ClientRecord("MILLER", "CHICAGO", "60601") +
                       ClientRecord("DAVIS", "SEATTLE", "98101") + DataEnd() + DataEnd());
  EXPECT_EQ(Inx(), "SMBO020001JODE800002GRDA750003MICH600004DASE980005" + IndexEnd());
}

TEST_F(RecordStore, ReuseTakesTheDataRecordNumberOfTheEntry) {
  // A sorted index: position 1 holds data record 3, position 2 record 1,
  // position 3 record 2.
  const std::vector<Client> sorted = {
      {"ADAMS", "AKRON", "44301", 3}, {"BAKER", "BANGOR", "04401", 1}, {"CLARK", "CAMDEN", "08101", 2}};
  const std::string del_add = "DEL{ENTER}#2{ENTER}DELETE{ENTER}{ENTER}ADD{ENTER}";
  auto deleted = ClientsAfter(sorted, del_add);
  EXPECT_EQ(deleted->console.RowText(1), "ADDING AT # 2");
  EXPECT_EQ(deleted->ReadFile("A:CLIENTS.DTA"), DeletedClient() + ClientRecord("CLARK", "CAMDEN", "08101") +
                                                    ClientRecord("ADAMS", "AKRON", "44301") + DataEnd());
  EXPECT_EQ(deleted->ReadFile("A:CLIENTS.INX"), "ADAK440003/ABA040001CLCA080002" + IndexEnd());

  MakeClients(sorted);
  Base(del_add + "YOUNG{ENTER}YORK{ENTER}17401{ENTER}Y{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 3 Records");
  // No end marker follows a reused record; the one at 5 comes from the
  // next ADD choosing the slot at the end.
  EXPECT_EQ(Dta(), ClientRecord("YOUNG", "YORK", "17401") + ClientRecord("CLARK", "CAMDEN", "08101") +
                       ClientRecord("ADAMS", "AKRON", "44301") + DataEnd() + DataEnd());
  EXPECT_EQ(Inx(), "ADAK440003YOYO170001CLCA080002" + IndexEnd());
}

TEST_F(RecordStore, ModifyRewritesTheRecordAndItsEntryInPlace) {
  MakeClients(FiveClients());
  // A new key and, with the Right arrow copying the old value, a longer city.
  Base("MOD{ENTER}#2{ENTER}NAME{ENTER}ADAMS{ENTER}CI{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT} CO{ENTER}"
       "{ENTER}");
  EXPECT_EQ(m.console.RowText(1).substr(0, 28), "MODIFYING # 2      Updated. ");
  EXPECT_EQ(m.console.RowText(24), "KEY, or #n,*,+,-,\\") << "the next selection is asked";
  EXPECT_EQ(Dta(), ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("ADAMS", "DENVER CO", "80201") +
                       ClientRecord("BROWN", "AUSTIN", "73301") + ClientRecord("MILLER", "CHICAGO", "60601") +
                       ClientRecord("DAVIS", "SEATTLE", "98101") + DataEnd());
  EXPECT_EQ(Inx(), "SMBO020001ADDE800002BRAU730003MICH600004DASE980005" + IndexEnd());
}

TEST_F(RecordStore, ModifyingTheLastDataRecordRewritesTheSameEndMarkers) {
  MakeClients(FiveClients());
  const std::string inx = Inx();
  Base("MOD{ENTER}\\{ENTER}ZIP{ENTER}98102{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 5 Records");
  EXPECT_EQ(Dta(), ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("JONES", "DENVER", "80201") +
                       ClientRecord("BROWN", "AUSTIN", "73301") + ClientRecord("MILLER", "CHICAGO", "60601") +
                       ClientRecord("DAVIS", "SEATTLE", "98102") + DataEnd());
  EXPECT_EQ(Inx(), inx);
}

TEST_F(RecordStore, ModifyOfADeletedRecordIsRefused) {
  std::vector<Client> clients = FiveClients();
  clients[1].deleted = true;
  MakeClients(clients);
  const std::string dta = Dta(), inx = Inx();
  auto refused = ClientsAfter(clients, "MOD{ENTER}#2{ENTER}");
  EXPECT_EQ(refused->console.RowText(25), "NO. It's Deleted. Press [ENTER]:");
  EXPECT_EQ(refused->console.beeps(), 1);
  Base("MOD{ENTER}#2{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "Your Command:") << "the command ends";
  EXPECT_EQ(Dta(), dta);
  EXPECT_EQ(Inx(), inx);
}

TEST(RecordStoreDelete, OnlyTheWordDeleteDeletes) {
  struct Case {
    const char* answer;
    bool deletes;
  };
  const Case cases[] = {{"DELETE", true}, {"delete", true}, {"DeLeTe", true}, {"DEL", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessMachine machine;
    MakeClients(machine, FiveClients());
    const std::string inx = machine.ReadFile("A:CLIENTS.INX");
    OpenClients(machine, std::string("DEL{ENTER}#2{ENTER}") + c.answer + "{ENTER}");
    EXPECT_EQ(machine.console.RowText(24), "KEY, or #n,*,+,-,\\") << "the selection is asked again";
    EXPECT_EQ(machine.console.RowText(1).find("Deleted.") != std::string::npos, c.deletes);
    EXPECT_EQ(machine.ReadFile("A:CLIENTS.INX").substr(10, 1), c.deletes ? "/" : "J");
    EXPECT_EQ(machine.ReadFile("A:CLIENTS.DTA").substr(31, 31),
              c.deletes ? DeletedClient() : ClientRecord("JONES", "DENVER", "80201"));
  }
}

// An index of 9,999 entries "AA..." naming data records 1 to 9999, and a
// data file holding only a few of them.
void MakeFullIndex(HeadlessMachine& m, bool last_deleted) {
  std::string index;
  index.reserve(10 * 10000);
  for (int p = 1; p <= 9999; ++p) index += ClientEntry("AAA", "BB", "11", p, last_deleted && p == 9999);
  index += IndexEnd();
  m.WriteFile("A:CLIENTS.HDR", "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  m.WriteFile("A:CLIENTS.INX", index);
  m.WriteFile("A:CLIENTS.DTA", ClientRecord("AAA", "BB", "11") + DataEnd());
}

TEST(RecordStoreLimits, AFullIndexRefusesToAddAndChangesNothing) {
  HeadlessMachine m;
  MakeFullIndex(m, false);
  const std::string inx = m.ReadFile("A:CLIENTS.INX"), dta = m.ReadFile("A:CLIENTS.DTA");
  auto full = ClientsAfter([](HeadlessMachine& machine) { MakeFullIndex(machine, false); }, "ADD{ENTER}");
  EXPECT_EQ(full->console.RowText(25), "The database is full: it holds 9999 records. Press [ENTER]:");
  OpenClients(m, "ADD{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 9999 Records");
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), inx);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), dta);
}

TEST(RecordStoreLimits, AFullIndexStillReusesADeletedSlot) {
  HeadlessMachine m;
  MakeFullIndex(m, true);
  auto reusing = ClientsAfter([](HeadlessMachine& machine) { MakeFullIndex(machine, true); }, "ADD{ENTER}");
  EXPECT_EQ(reusing->console.RowText(1), "ADDING AT # 9999");
  OpenClients(m, "ADD{ENTER}ZED{ENTER}{ENTER}{ENTER}Y{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 9999 Records");
  std::string inx = m.ReadFile("A:CLIENTS.INX");
  EXPECT_EQ(inx.substr(9998 * 10), "ZE    9999" + IndexEnd());
  std::string dta = m.ReadFile("A:CLIENTS.DTA");
  ASSERT_EQ(dta.size(), 10000u * 31);
  EXPECT_EQ(dta.substr(9998 * 31), ClientRecord("ZED", "", "") + DataEnd());
}

TEST_F(RecordStore, ARecordPastTheDataFileShowsBlankAndKeepsTheCount) {
  std::vector<Client> clients = FiveClients();
  MakeClients(clients);
  // Entry 2 names data record 99, far past the data file's end.
  std::string inx = Inx();
  inx.replace(16, 4, "0099");
  m.WriteFile("A:CLIENTS.INX", inx);

  auto shown = ClientsAfter([&](HeadlessMachine& machine) { machine.WriteFile("A:CLIENTS.HDR", m.ReadFile("A:CLIENTS.HDR"));
                                                            machine.WriteFile("A:CLIENTS.INX", inx);
                                                            machine.WriteFile("A:CLIENTS.DTA", Dta()); },
                            "DIS{ENTER}#2{ENTER}");
  EXPECT_EQ(shown->console.RowText(1).substr(0, 10), "RECORD # 2");
  EXPECT_EQ(shown->console.RowText(3), "NAME");
  EXPECT_EQ(shown->console.RowText(4), "CITY");
  EXPECT_EQ(shown->console.RowText(5), "ZIP");

  // Modifying it writes data record 99; the index still holds 5 records.
  Base("MOD{ENTER}#2{ENTER}NAME{ENTER}KING{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 5 Records");
  EXPECT_EQ(Inx(), "SMBO020001KI    0099BRAU730003MICH600004DASE980005" + IndexEnd());
  std::string dta = Dta();
  ASSERT_EQ(dta.size(), 99u * 31);
  EXPECT_EQ(dta.substr(98 * 31), ClientRecord("KING", "", ""));
}

// A console that kills its own process when the program asks for a key
// after the script is used up: a power cut at the next question.
class KillAtNextQuestion : public HeadlessConsole {
 public:
  int ReadKey() override {
    if (keys_left() == 0) ::kill(::getpid(), SIGKILL);
    return HeadlessConsole::ReadKey();
  }
};

TEST(RecordStoreDurability, EveryChangeIsInTheFilesBeforeTheNextQuestion) {
  struct Case {
    const char* what;
    const char* script;
    std::string dta, inx;
  };
  const std::string smith = ClientRecord("SMITH", "BOSTON", "02134"), jones = ClientRecord("JONES", "DENVER", "80201");
  const Case cases[] = {
      {"add", "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}",
       smith + jones + ClientRecord("GREEN", "DALLAS", "75201") + DataEnd() + DataEnd(),
       "SMBO020001JODE800002GRDA750003" + IndexEnd()},
      {"add without asking", "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}X{ENTER}KING{ENTER}{ENTER}{ENTER}",
       smith + jones + ClientRecord("GREEN", "DALLAS", "75201") + ClientRecord("KING", "", "") + DataEnd() +
           DataEnd(),
       "SMBO020001JODE800002GRDA750003KI    0004" + IndexEnd()},
      {"modify", "MOD{ENTER}#1{ENTER}ZIP{ENTER}02135{ENTER}{ENTER}",
       ClientRecord("SMITH", "BOSTON", "02135") + jones + DataEnd(), "SMBO020001JODE800002" + IndexEnd()},
      {"delete", "DEL{ENTER}#1{ENTER}DELETE{ENTER}", DeletedClient() + jones + DataEnd(),
       "/MBO020001JODE800002" + IndexEnd()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    MakeClients(m, {{"SMITH", "BOSTON", "02134"}, {"JONES", "DENVER", "80201"}});
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillAtNextQuestion console;
      console.Type(std::string("a{ENTER}clients{ENTER}") + c.script);
      Platform platform{console, m.drives, m.printer, m.clock};
      ChainContext context;
      RunKxBase(platform, context);
      ::_exit(3);  // not reached: the next question kills the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), c.dta);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), c.inx);
  }
}

TEST(RecordStoreProtected, ScramblesRecordsByDataNumberAndEntriesByPosition) {
  HeadlessMachine m;
  const ScrambleKey key = DeriveKey("pw");
  const std::vector<FieldDef> fields = {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}};
  // Position 1 holds data record 2; position 2, deleted, data record 1.
  std::vector<std::string> entries = {"BABA040002", "/AAK440001", IndexEnd()};
  std::vector<std::string> records = {DeletedClient(), ClientRecord("BAKER", "BANGOR", "04401"), DataEnd()};
  auto scrambled = [&](std::vector<std::string> texts) {
    std::string file;
    for (size_t i = 0; i < texts.size(); ++i) {
      Scramble(texts[i], static_cast<uint16_t>(i + 1), key);
      file += texts[i];
    }
    return file;
  };
  m.WriteFile("A:SAFE!.HDR", FormatHeader(fields, key));
  m.WriteFile("A:SAFE!.INX", scrambled(entries));
  m.WriteFile("A:SAFE!.DTA", scrambled(records));

  m.Run(RunKxBase, "a{ENTER}safe!{ENTER}pw{ENTER}ADD{ENTER}YOUNG{ENTER}YORK{ENTER}17401{ENTER}Y{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(1), "A:SAFE!: 2 Records");
  entries[1] = "YOYO170001";
  records[0] = ClientRecord("YOUNG", "YORK", "17401");
  records.push_back(DataEnd());  // written when the next ADD chose the slot at the end
  EXPECT_EQ(m.ReadFile("A:SAFE!.INX"), scrambled(entries));
  EXPECT_EQ(m.ReadFile("A:SAFE!.DTA"), scrambled(records));
  EXPECT_EQ(m.ReadFile("A:SAFE!.DTA").find("YOUNG"), std::string::npos);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(RecordStoreLimits, StopAskingStillAsksWhenNoFieldReadsAKey) {
  // Every field fills itself: after X nothing else would read a key, and
  // records would be added until the index is full.
  HeadlessMachine m;
  m.clock.Set(DateTime{1986, 3, 7, 9, 5, 0});
  m.WriteFile("A:LOG.HDR", "DATE*\r\n 8\r\nTIME*\r\n 5\r\n");
  m.WriteFile("A:LOG.INX", std::string(255, '\\'));
  RunResult r = m.Run(RunKxBase, "a{ENTER}log{ENTER}ADD{ENTER}X{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Is this OK? Y,N,or X(to stop asking)");
  // One record stored; the second waits for its answer (the end marker goes
  // after the slot chosen for it).
  const std::string end = "\\" + std::string(13, ' ');
  EXPECT_EQ(m.ReadFile("A:LOG.DTA"), "03-07-8609:05\r" + end + end);
  EXPECT_EQ(m.ReadFile("A:LOG.INX").substr(0, 16), "03090001" + std::string(8, '\\'));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A fresh clone of A:CLIENTS as the report program leaves it: its records,
// then one line of 255 backslashes, and an index of that line alone (n = 0).
const char kAddGreen[] = "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}";

TEST(RecordStoreClone, AddGoesAfterTheRecordsTheIndexDoesNotReach) {
  auto clone = [](HeadlessMachine& m) { MakeClone(m, 3); };
  HeadlessMachine original;
  MakeClone(original, 3);
  const std::string dta = original.ReadFile("A:CLIENTS.DTA"), inx = original.ReadFile("A:CLIENTS.INX");

  // A small clone loads without the index warning.
  EXPECT_EQ(ClientsAfter(clone, "")->console.RowText(1), "A:CLIENTS: 0 Records");

  // Entering ADD, or leaving it at once, writes nothing.
  for (const char* script : {"ADD{ENTER}", "ADD{ENTER}{ENTER}", "ADD{ENTER}{ENTER}ADD{ENTER}{ENTER}"}) {
    auto m = ClientsAfter(clone, script);
    EXPECT_EQ(m->ReadFile("A:CLIENTS.DTA"), dta) << script;
    EXPECT_EQ(m->ReadFile("A:CLIENTS.INX"), inx) << script;
  }
  EXPECT_EQ(ClientsAfter(clone, "ADD{ENTER}")->console.RowText(1), "ADDING AT # 1");
  EXPECT_EQ(ClientsAfter(clone, "ADD{ENTER}{ENTER}")->console.RowText(1), "A:CLIENTS: 0 Records");

  // Stored as data record 4 with index entry 1; the end markers follow both.
  auto one = ClientsAfter(clone, kAddGreen);
  EXPECT_EQ(one->console.RowText(1), "ADDING AT # 2");
  EXPECT_EQ(one->ReadFile("A:CLIENTS.DTA"),
            CloneRecords(3) + ClientRecord("GREEN", "DALLAS", "75201") + DataEnd() + dta.substr(5 * 31));
  EXPECT_EQ(one->ReadFile("A:CLIENTS.INX"), "GRDA750004" + IndexEnd() + inx.substr(20));

  // The next ADD finds the data's end again and appends after the new record.
  auto two = ClientsAfter(clone, std::string(kAddGreen) + "KING{ENTER}{ENTER}{ENTER}Y{ENTER}{ENTER}");
  EXPECT_EQ(two->console.RowText(1), "A:CLIENTS: 2 Records");
  EXPECT_EQ(two->ReadFile("A:CLIENTS.DTA"), CloneRecords(3) + ClientRecord("GREEN", "DALLAS", "75201") +
                                                ClientRecord("KING", "", "") + DataEnd() + dta.substr(6 * 31));
  EXPECT_EQ(two->ReadFile("A:CLIENTS.INX"), "GRDA750004KI    0005" + IndexEnd() + inx.substr(30));
}

TEST(RecordStoreClone, LargeCloneAfterItsWarning) {
  // 200 records of 31 bytes: more than 4096 bytes past what the index holds.
  auto clone = [](HeadlessMachine& m) { MakeClone(m, 200); };
  auto warned = ClientsAfter(clone, "");
  EXPECT_EQ(warned->console.RowText(1), "INDEX appears to be incorrect.");
  auto m = ClientsAfter(clone, std::string("{ENTER}") + kAddGreen + "{ENTER}");
  EXPECT_EQ(m->console.RowText(1), "A:CLIENTS: 1 Records");
  const std::string dta = m->ReadFile("A:CLIENTS.DTA");
  EXPECT_EQ(dta.substr(0, 200 * 31), CloneRecords(200));
  EXPECT_EQ(dta.substr(200 * 31, 2 * 31), ClientRecord("GREEN", "DALLAS", "75201") + DataEnd());
  EXPECT_EQ(m->ReadFile("A:CLIENTS.INX").substr(0, 20), "GRDA750201" + IndexEnd());
}

TEST(RecordStoreClone, IndexThatLostItsLastEntries) {
  // Five records, but the index ends after the third entry.
  auto damaged = [](HeadlessMachine& m) {
    MakeClients(m, FiveClients());
    m.WriteFile("A:CLIENTS.INX", "SMBO020001JODE800002BRAU730003" + IndexEnd());
  };
  const std::string five = ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("JONES", "DENVER", "80201") +
                           ClientRecord("BROWN", "AUSTIN", "73301") + ClientRecord("MILLER", "CHICAGO", "60601") +
                           ClientRecord("DAVIS", "SEATTLE", "98101");

  auto added = ClientsAfter(damaged, std::string(kAddGreen) + "{ENTER}");
  EXPECT_EQ(added->console.RowText(1), "A:CLIENTS: 4 Records");
  EXPECT_EQ(added->ReadFile("A:CLIENTS.DTA"), five + ClientRecord("GREEN", "DALLAS", "75201") + DataEnd());
  EXPECT_EQ(added->ReadFile("A:CLIENTS.INX"), "SMBO020001JODE800002BRAU730003GRDA750006" + IndexEnd());

  // Modifying the last indexed record leaves the records after it alone.
  auto modified = ClientsAfter(damaged, "MOD{ENTER}#3{ENTER}ZIP{ENTER}73302{ENTER}{ENTER}{ENTER}");
  EXPECT_EQ(modified->console.RowText(1), "A:CLIENTS: 3 Records");
  EXPECT_EQ(modified->ReadFile("A:CLIENTS.DTA"),
            ClientRecord("SMITH", "BOSTON", "02134") + ClientRecord("JONES", "DENVER", "80201") +
                ClientRecord("BROWN", "AUSTIN", "73302") + ClientRecord("MILLER", "CHICAGO", "60601") +
                ClientRecord("DAVIS", "SEATTLE", "98101") + DataEnd());
  EXPECT_EQ(modified->ReadFile("A:CLIENTS.INX"), "SMBO020001JODE800002BRAU730003" + IndexEnd());
}

}  // namespace
}  // namespace kx
