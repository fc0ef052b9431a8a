// Every place a program writes a database or a file beside it, run with each
// of its file operations failing in turn: afterwards the files read exactly
// as before the run or exactly as after a run without a failure, never
// half, and the user was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/scrambler.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

constexpr char kDb[] = "A:CLIENTS";

// How the files of a run are judged.
enum class Judge {
  // The database as a whole: header, live records in index order, live
  // records in data order, every live entry the entry of its record.
  kDatabase,
  // A repair rewrites records one by one: the index must be whole (its
  // bytes as before or as after) and each data record whole (as before or
  // as after), while the records may be a mix of the two.
  kRepair,
};

// What a run leaves on the drive, written out so that two states compare
// as text and a failure shows both.
std::string DescribeDatabase(const HeadlessMachine& m, const std::string& db, const std::string& code) {
  std::string out;
  const ScrambleKey key = DeriveKey(code);
  HeaderReadResult header = ReadHeader(m.drives, db, key);
  if (header.status != HeaderStatus::kOk) return "header unreadable\n";
  for (const FieldDef& f : header.fields) out += "field " + f.name + " " + std::to_string(f.length) + "\n";
  const Layout layout = MakeLayout(header.fields);
  const size_t record_size = static_cast<size_t>(layout.record_size());
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  const std::string data = m.ReadFile(db + ".DTA");
  const std::string index = m.ReadFile(db + ".INX");
  auto record = [&](int r) {
    size_t at = static_cast<size_t>(r - 1) * record_size;
    if (r < 1 || at + record_size > data.size()) return std::string();
    std::string plain = data.substr(at, record_size);
    Unscramble(plain, static_cast<uint16_t>(r), key);
    return plain;
  };

  // Through the index: an entry beginning with "\" or the end of the file ends it.
  for (size_t p = 1; p * entry_size <= index.size(); ++p) {
    std::string entry = index.substr((p - 1) * entry_size, entry_size);
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (entry[0] == '\\') break;
    if (entry[0] == '/') continue;
    const int r = EntryRecordNumber(entry);
    const std::string rec = record(r);
    if (rec.empty() || rec[0] == '\\' || rec[0] == '/') {
      out += "entry " + std::to_string(p) + " points at no live record\n";
      continue;
    }
    if (entry != BuildIndexEntry(layout, SplitRecord(layout, rec), r)) {
      out += "entry " + std::to_string(p) + " does not match record " + std::to_string(r) + "\n";
    }
    out += "indexed " + rec.substr(0, rec.size() - 1) + "\n";
  }
  // In the data file's own order, as the sort and the repair read it.
  for (int r = 1; !record(r).empty() && record(r)[0] != '\\'; ++r) {
    if (record(r)[0] != '/') out += "stored " + record(r).substr(0, record_size - 1) + "\n";
  }
  return out;
}

struct DriveState {
  std::string database;                       // DescribeDatabase, for Judge::kDatabase
  std::map<std::string, std::string> files;   // every file of drive A, name to bytes
};

struct Site;
DriveState Capture(const HeadlessMachine& m, const Site& site);

std::vector<std::string> Names(const DriveState& s) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : s.files) names.push_back(name);
  return names;
}

std::string Bytes(const DriveState& s, const std::string& name) {
  auto it = s.files.find(name);
  return it == s.files.end() ? std::string("(none)") : it->second;
}

// The record-sized pieces of `bytes`; the last one may be short.
std::vector<std::string> Pieces(const std::string& bytes, size_t size) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
  return pieces;
}

// Empty when `now` is `before` or `after` as `judge` sees it; else why not.
std::string Whole(DriveState now, const DriveState& before, const DriveState& after, Judge judge,
                  const std::vector<std::string>& files, const std::vector<std::string>& may_remain) {
  for (const std::string& name : may_remain) {
    if (!before.files.contains(name) && !after.files.contains(name)) now.files.erase(name);
  }
  // The drive holds the same files as one of the two: no temporary left
  // behind, no file half made or lost.
  if (Names(now) != Names(before) && Names(now) != Names(after)) return "the drive holds other files";
  // The files named go together: all as before or all as after.
  bool as_before = true, as_after = true;
  for (const std::string& name : files) {
    as_before = as_before && Bytes(now, name) == Bytes(before, name);
    as_after = as_after && Bytes(now, name) == Bytes(after, name);
  }
  if (!as_before && !as_after) return "its files are neither all as before nor all as after";
  if (judge == Judge::kDatabase) {
    if (now.database != before.database && now.database != after.database) {
      return "the database reads neither as before nor as after:\n" + now.database;
    }
    return "";
  }
  const std::string inx = std::string(kDb).substr(2) + ".INX";
  const std::string dta = std::string(kDb).substr(2) + ".DTA";
  if (Bytes(now, inx) != Bytes(before, inx) && Bytes(now, inx) != Bytes(after, inx)) return "the index is half built";
  // Records of CLIENTS: 15 + 10 + 5 characters and the carriage return.
  const std::vector<std::string> n = Pieces(Bytes(now, dta), 31), b = Pieces(Bytes(before, dta), 31),
                                 a = Pieces(Bytes(after, dta), 31);
  for (size_t r = 0; r < n.size(); ++r) {
    bool as_before = r < b.size() && n[r] == b[r], as_after = r < a.size() && n[r] == a[r];
    if (!as_before && !as_after) return "data record " + std::to_string(r + 1) + " is half written";
  }
  if (n.size() != b.size() && n.size() != a.size()) return "the data file has another length";
  return "";
}

// The main program on A:CLIENTS, then the programs it hands over to.
std::string RunBase(HeadlessMachine& m, const std::string& script, const std::string& open = "a{ENTER}clients{ENTER}") {
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-SORT", RunKxSort}, {"KX-PRINT", RunKxPrint}}, "KX-BASE",
                           open + script);
  // An error that ends a program is shown by its main as it ends; a caught
  // one stays on the screen at the question the run stopped at.
  return r.exit.error + "\n" + m.console.Dump();
}

// The utilities program reached from the main program's EXP menu; the run
// stops at the utility's last message, which stays on the screen.
std::string RunUtil(HeadlessMachine& m, const std::string& script) {
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-UTIL", RunKxUtil}}, "KX-BASE",
                           "a{ENTER}clients{ENTER}EXP{ENTER}" + script);
  return r.exit.error + "\n" + m.console.Dump();
}

std::string RunLines(HeadlessMachine& m, const LineProgramFunction& program, const std::string& input) {
  return m.RunLinesShown(program, input);
}

struct Site {
  const char* name;
  std::function<void(HeadlessMachine&)> setup;
  std::function<std::string(HeadlessMachine&)> run;  // what the user was shown
  Judge judge;
  std::vector<std::string> files;  // files of drive A compared byte for byte, as one
  // Work files or set-aside files whose removal fails stay behind; the
  // user is told.
  std::vector<std::string> may_remain;
  std::string db = kDb;
  std::string code;  // the access code of a protected database
  bool retried_writes = false;  // a refused write is retried once the user answers
  bool shows_number = false;    // the error is told by its number ("Error 61")
  // The change is put in place by a database commit: a step that fails
  // after its record is written is carried out again, and the run ends as
  // after, with nothing to tell.
  bool commits = false;
};

DriveState Capture(const HeadlessMachine& m, const Site& site) {
  DriveState s;
  if (site.judge == Judge::kDatabase) s.database = DescribeDatabase(m, site.db, site.code);
  for (const auto& e : std::filesystem::directory_iterator(m.DrivePath('A'))) {
    // A lock file holds nothing and stays once made.
    if (e.path().extension() == ".LCK") continue;
    s.files[e.path().filename().string()] = m.ReadFile("A:" + e.path().filename().string());
  }
  return s;
}

// A:CLIENTS! with the access code "KX": the five clients, scrambled.
void ProtectedClients(HeadlessMachine& m) {
  const std::vector<FieldDef> fields = {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}};
  const ScrambleKey key = DeriveKey("KX");
  WriteHeader(m.drives, "A:CLIENTS!", fields, key);
  std::string data, index;
  const std::vector<Client> clients = FiveClients();
  uint16_t r = 1;
  for (; r <= clients.size(); ++r) {
    const Client& c = clients[r - 1u];
    std::string record = ClientRecord(c.name, c.city, c.zip);
    std::string entry = ClientEntry(c.name, c.city, c.zip, r);
    Scramble(record, r, key);
    Scramble(entry, r, key);
    data += record;
    index += entry;
  }
  std::string data_end = DataEnd(), index_end = IndexEnd();
  Scramble(data_end, r, key);
  Scramble(index_end, r, key);
  m.WriteFile("A:CLIENTS!.DTA", data + data_end);
  m.WriteFile("A:CLIENTS!.INX", index + index_end);
}

// A database whose data file a repair must mend: stray end markers at
// records 2 and 4 and no end marker at all.
void DamagedClients(HeadlessMachine& m) {
  MakeClients(m, FiveClients());
  std::string data = m.ReadFile("A:CLIENTS.DTA");
  data.resize(5 * 31);
  data[31] = '\\';
  data[3 * 31] = '\\';
  m.WriteFile("A:CLIENTS.DTA", data);
}

// Five clients, the third deleted, and smart keys on the drive.
void Clients(HeadlessMachine& m) {
  std::vector<Client> clients = FiveClients();
  clients[2].deleted = true;
  MakeClients(m, clients);
  m.WriteFile("A:CLIENTS.KEY", "\"ADD\"\r\n");
}

std::vector<Site> Sites() {
  return {
      {"add at the end", [](HeadlessMachine& m) {
         MakeClients(m, FiveClients());
       }, [](HeadlessMachine& m) {
         return RunBase(m, "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}");
       }, Judge::kDatabase, {}},
      // A database whose index lost its last two entries: the new record
      // goes after every data record.
      {"add after records the index does not reach", [](HeadlessMachine& m) {
         MakeClients(m, FiveClients());
         m.WriteFile("A:CLIENTS.INX", m.ReadFile("A:CLIENTS.INX").substr(0, 30) + IndexEnd());
       }, [](HeadlessMachine& m) {
         return RunBase(m, "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}");
       }, Judge::kDatabase, {}},
      // The first free place is the deleted third one.
      {"add into a deleted place", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}");
       }, Judge::kDatabase, {}},
      {"modify", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "MOD{ENTER}#2{ENTER}NA{ENTER}WEST{ENTER}CI{ENTER}RENO{ENTER}{ENTER}");
       }, Judge::kDatabase, {}},
      {"delete", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "DEL{ENTER}#4{ENTER}DELETE{ENTER}");
       }, Judge::kDatabase, {}},
      {"field names", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "NAM{ENTER}CI{ENTER}TOWN{ENTER}{ENTER}");
       }, Judge::kDatabase, {"CLIENTS.HDR"}},
      {"smart keys", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "KEY{ENTER}3{ENTER}DIS/{ENTER}{ENTER}END{ENTER}Q{ENTER}");
       }, Judge::kDatabase, {"CLIENTS.KEY"}},
      {"sort index", Clients, [](HeadlessMachine& m) {
         return RunBase(m, "SOR{ENTER}CITY{ENTER}A{ENTER}{ENTER}A{ENTER}");
       }, Judge::kDatabase, {"CLIENTS.INX"}, {"SORTWORK.$$$"}},
      {"format save", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("A:SALES.RPT", ":OLD\r\n 2\r\n");
       }, [](HeadlessMachine& m) {
         return RunBase(m, "LIS{ENTER}{ENTER}NA{ENTER}{ENTER}0TSALES{ENTER}Y{ENTER}SALES{ENTER}");
       }, Judge::kDatabase, {"SALES.RPT"}},
      {"report to disk", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
       }, [](HeadlessMachine& m) {
         return RunBase(m, "LIS{ENTER}CITIES{ENTER}D{ENTER}R{ENTER}A{ENTER}OUT{ENTER}{ENTER}A{ENTER}");
       }, Judge::kDatabase, {"OUT.LST"}, {}, kDb, "", true},
      {"labels list file", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
       }, [](HeadlessMachine& m) {
         return RunBase(m, "LIS{ENTER}CITIES{ENTER}D{ENTER}L{ENTER}C{ENTER}out{ENTER}{ENTER}"
                           "A{ENTER}OUT{ENTER}{ENTER}A{ENTER}");
       }, Judge::kDatabase, {"OUT.LST"}, {}, kDb, "", true},
      {"clone", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
       }, [](HeadlessMachine& m) {
         return RunBase(m, "LIS{ENTER}CITIES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CI{ENTER}6{ENTER}{ENTER}"
                           "A{ENTER}TOWNS{ENTER}A{ENTER}");
       }, Judge::kDatabase, {"TOWNS.DTA", "TOWNS.INX", "TOWNS.HDR"}, {}, kDb, "", true, false, true},
      {"clone over a database of the same name", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
         m.WriteFile("A:TOWNS.HDR", "TOWN\r\n 8\r\n");
         m.WriteFile("A:TOWNS.DTA", "LIMA    \r\\        ");
         m.WriteFile("A:TOWNS.INX", "LI0001\\\\\\");
         m.WriteFile("A:TOWNS.KEY", "\"DIS\"\r\n");
       }, [](HeadlessMachine& m) {
         return RunBase(m, "LIS{ENTER}CITIES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CI{ENTER}6{ENTER}{ENTER}"
                           "A{ENTER}TOWNS{ENTER}A{ENTER}");
       }, Judge::kDatabase, {"TOWNS.DTA", "TOWNS.INX", "TOWNS.HDR", "TOWNS.KEY"}, {}, kDb, "", true, false, true},
      {"import", [](HeadlessMachine& m) {
         Clients(m);
         m.WriteFile("B:NAMES.WS", "\"GREEN\",\"DALLAS\",75201\r\n\"KING\",,44301\r\n");
       }, [](HeadlessMachine& m) { return RunLines(m, KxImpor, "B\nNAMES.WS\nA\nCLIENTS\n1\n"); },
       Judge::kDatabase, {"CLIENTS.DTA", "CLIENTS.INX"}, {}, kDb, "", false, false, true},
      {"import added after the records of a protected database", [](HeadlessMachine& m) {
         ProtectedClients(m);
         m.WriteFile("B:NAMES.CSV", "CITY,NAME\r\nDALLAS,GREEN\r\n,KING\r\n");
       }, [](HeadlessMachine& m) {
         m.line_console.set_input_terminal(true);
         return RunLines(m, KxImpor, "B\nNAMES.CSV\nA\nCLIENTS!\nKX\n4\nA\n");
       }, Judge::kDatabase, {"CLIENTS!.DTA", "CLIENTS!.INX"}, {}, "A:CLIENTS!", "KX", false, false, true},
      {"add at the end of a protected database", ProtectedClients, [](HeadlessMachine& m) {
         return RunBase(m, "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}",
                        "a{ENTER}clients!{ENTER}KX{ENTER}");
       }, Judge::kDatabase, {}, {}, "A:CLIENTS!", "KX"},
      {"modify in a protected database", ProtectedClients, [](HeadlessMachine& m) {
         return RunBase(m, "MOD{ENTER}#2{ENTER}NA{ENTER}WEST{ENTER}{ENTER}", "a{ENTER}clients!{ENTER}KX{ENTER}");
       }, Judge::kDatabase, {}, {}, "A:CLIENTS!", "KX"},
      {"copy", Clients, [](HeadlessMachine& m) { return RunUtil(m, "1{ENTER}a{ENTER}clients{ENTER}a{ENTER}backup{ENTER}"); },
       Judge::kDatabase, {"BACKUP.HDR", "BACKUP.INX", "BACKUP.DTA", "BACKUP.KEY"}, {}, kDb, "", false, true, true},
      {"rename", Clients, [](HeadlessMachine& m) { return RunUtil(m, "2{ENTER}a{ENTER}clients{ENTER}newname{ENTER}"); },
       Judge::kDatabase,
       {"CLIENTS.HDR", "CLIENTS.INX", "CLIENTS.DTA", "CLIENTS.KEY", "NEWNAME.HDR", "NEWNAME.INX", "NEWNAME.DTA",
        "NEWNAME.KEY"}, {}, kDb, "", false, false, true},
      {"merge", [](HeadlessMachine& m) {
         MakeClients(m, FiveClients());
         WriteSampleDatabase(m, "A:MORE", {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}},
                             {{"YATES", "YORK", "10001"}, {"ZANE", "ZURICH", "80001"}});
       }, [](HeadlessMachine& m) { return RunUtil(m, "5{ENTER}a{ENTER}clients{ENTER}a{ENTER}more{ENTER}"); },
       Judge::kDatabase, {"CLIENTS.DTA", "CLIENTS.INX"}, {}, kDb, "", false, true, true},
      {"repair", DamagedClients, [](HeadlessMachine& m) { return RunLines(m, KxFix, "A\nCLIENTS\n"); },
       Judge::kRepair, {"CLIENTS.DTA", "CLIENTS.INX"}, {}, kDb, "", false, false, true},
  };
}

TEST(WriteFaults, EveryFailingOperationLeavesTheFilesWholeAndIsReported) {
  const struct {
    int error;
    const char* message;
  } errors[] = {{ENOSPC, "Full Disk"}, {EIO, "Device I/O Error"}};

  for (const Site& site : Sites()) {
    SCOPED_TRACE(site.name);
    DriveState before, after;
    int ops = 0;
    std::string shown;
    {
      HeadlessMachine m;
      site.setup(m);
      before = Capture(m, site);
      ScopedFileFaults count(FaultPlan{.fail_at = 0});
      shown = site.run(m);
      ops = FileOpsCounted();
      after = Capture(m, site);
      EXPECT_EQ(shown.find("Full Disk"), std::string::npos) << shown;
    }
    // A site that writes nothing, or changes nothing, checks nothing.
    ASSERT_GT(ops, 0) << shown;
    ASSERT_NE(before.files, after.files) << shown;
    if (site.judge == Judge::kDatabase) {
      ASSERT_EQ(before.database.find("header unreadable"), std::string::npos);
      ASSERT_EQ(before.database.find("entry"), std::string::npos) << before.database;
      ASSERT_EQ(after.database.find("entry"), std::string::npos) << after.database;
    }

    for (const auto& e : errors) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails with " + e.message);
        HeadlessMachine m;
        site.setup(m);
        std::string told;
        bool triggered;
        {
          ScopedFileFaults fault(FaultPlan{.fail_at = n, .error = e.error});
          told = site.run(m);
          triggered = FileFaultTriggered();
        }
        if (!triggered) {
          EXPECT_EQ(n, ops + 1) << "a run without the failure counted other operations";
          break;
        }
        const DriveState now = Capture(m, site);
        EXPECT_EQ(Whole(now, before, after, site.judge, site.files, site.may_remain), "");
        if (site.commits && now.files == after.files) continue;
        // A report, list file or clone whose write is refused asks for the
        // device to be made ready and tries again.
        const bool retry = site.retried_writes && told.find("Make output device ready, then") != std::string::npos;
        const bool number = site.shows_number &&
                            told.find("Error " + std::to_string(e.error == ENOSPC ? 61 : 57)) != std::string::npos;
        EXPECT_TRUE(retry || number || told.find(e.message) != std::string::npos) << told;
        ASSERT_LE(n, ops) << "the operations never ran out";
      }
    }
  }
}

}  // namespace
}  // namespace kx
