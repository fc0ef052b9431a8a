// A hostile name planted in a drive folder, met by each program at the file
// it opens there: a link to a file outside the data folder, a dangling link,
// a FIFO, a link to /dev/zero, a folder or a second name (a hard link) of a
// file outside. The program tells the user, never
// writes through the name, never creates what a link points to, never waits
// on a FIFO and never reads an endless device.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "label/kx_label.h"
#include "platform/files/file_error.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

enum class Planted { kLinkOutside, kDanglingLink, kFifo, kLinkToZero, kFolder, kOversized, kSecondName };

// What the user saw: the error that ended the program and the screen, or
// the lines of a line program.
std::string RunBase(HeadlessMachine& m, const std::string& script) {
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-SORT", RunKxSort}, {"KX-PRINT", RunKxPrint}}, "KX-BASE",
                           "a{ENTER}clients{ENTER}" + script);
  return r.exit.error + "\n" + m.console.Dump();
}

// An error no question catches ends the program; its main shows it.
std::string RunUtil(HeadlessMachine& m, const std::string& script) {
  try {
    m.Run(RunKxUtil, script);
  } catch (const FileError& e) {
    return e.what();
  }
  return m.console.Dump();
}

struct Case {
  const char* name;
  const char* file;  // planted, in the data root ("PRT.CTL") or on drive A
  Planted kind;
  std::function<std::string(HeadlessMachine&)> run;
  const char* shown;  // a text the user is shown
};

const char kAdd[] = "ADD{ENTER}GREEN{ENTER}DALLAS{ENTER}75201{ENTER}Y{ENTER}";

std::vector<Case> Cases() {
  auto base_add = [](HeadlessMachine& m) { return RunBase(m, kAdd); };
  // A refusal that asks for the database again stays on the screen.
  auto base_open = [](HeadlessMachine& m) { return RunBase(m, ""); };
  auto fix = [](HeadlessMachine& m) { return m.RunLinesShown(KxFix, "A\nCLIENTS\n"); };
  auto merge = [](HeadlessMachine& m) { return RunUtil(m, "5{ENTER}a{ENTER}clients{ENTER}a{ENTER}more{ENTER}"); };
  auto label = [](const char* name) {
    return [name](HeadlessMachine& m) { return m.RunLinesShown(KxLabel, std::string("A\n") + name + "\n"); };
  };
  auto import = [](HeadlessMachine& m) { return m.RunLinesShown(KxImpor, "A\nIN.TXT\nA\nCLIENTS\n1\n"); };
  // The main program goes on past a file it may do without.
  auto base_list = [](HeadlessMachine& m) { return RunBase(m, "LIS{ENTER}SALES{ENTER}"); };
  return {
      {"add, data file", "CLIENTS.DTA", Planted::kLinkOutside, base_add, "A:CLIENTS.DTA: Not a Regular File"},
      {"add, data file", "CLIENTS.DTA", Planted::kDanglingLink, base_add, "A:CLIENTS.DTA: Not a Regular File"},
      {"add, data file", "CLIENTS.DTA", Planted::kFifo, base_add, "A:CLIENTS.DTA: Not a Regular File"},
      {"add, index", "CLIENTS.INX", Planted::kLinkOutside, base_add, "A:CLIENTS.INX: Not a Regular File"},
      {"add, index", "CLIENTS.INX", Planted::kLinkToZero, base_add, "A:CLIENTS.INX: Not a Regular File"},
      {"open, header", "CLIENTS.HDR", Planted::kLinkOutside, base_add, "A:CLIENTS.HDR: Not a Regular File"},
      {"open, header", "CLIENTS.HDR", Planted::kOversized, base_add,
       "A:CLIENTS.HDR is damaged: it is larger than a header of 41 fields."},
      {"open, smart keys", "CLIENTS.KEY", Planted::kLinkToZero, base_add, "ADDING AT # 7"},
      {"open, smart keys", "CLIENTS.KEY", Planted::kFifo, base_add, "ADDING AT # 7"},
      {"start, printer control", "PRT.CTL", Planted::kFifo, base_add, "ADDING AT # 7"},
      {"start, printer control", "PRT.CTL", Planted::kLinkToZero, base_add, "ADDING AT # 7"},
      {"report format", "SALES.RPT", Planted::kLinkToZero, base_list, "Column= 0. Field to List, or action:"},
      {"report format", "SALES.RPT", Planted::kFifo, base_list, "Column= 0. Field to List, or action:"},
      {"report format", "SALES.RPT", Planted::kOversized, base_list, "Column= 0. Field to List, or action:"},
      {"repair, data file", "CLIENTS.DTA", Planted::kLinkOutside, fix, "A:CLIENTS.DTA: Not a Regular File"},
      {"repair, data file", "CLIENTS.DTA", Planted::kDanglingLink, fix, "A:CLIENTS.DTA: Not a Regular File"},
      {"repair, header", "CLIENTS.HDR", Planted::kFolder, fix, "A:CLIENTS.HDR: Not a Regular File"},
      {"merge into, data file", "CLIENTS.DTA", Planted::kLinkOutside, merge, "A:CLIENTS.DTA: Not a Regular File"},
      {"labels list file", "ZERO.LST", Planted::kLinkToZero, label("ZERO.LST"),
       "Cannot open A:ZERO.LST: Not a Regular File"},
      {"labels list file", "FIFO.LST", Planted::kFifo, label("FIFO.LST"),
       "Cannot open A:FIFO.LST: Not a Regular File"},
      {"import input", "IN.TXT", Planted::kFifo, import, "A:IN.TXT: Not a Regular File"},
      {"import input", "IN.TXT", Planted::kLinkToZero, import, "A:IN.TXT: Not a Regular File"},
      // A file written in place is refused for writing; one written anew
      // takes the name from the outside file.
      {"add, data file", "CLIENTS.DTA", Planted::kSecondName, base_add, "A:CLIENTS.DTA: Has a Second Link"},
      {"add, index", "CLIENTS.INX", Planted::kSecondName, base_add, "A:CLIENTS.INX: Has a Second Link"},
      {"open, lock file", "CLIENTS.LCK", Planted::kSecondName, base_open, "A:CLIENTS.LCK: Has a Second Link"},
      {"repair, data file", "CLIENTS.DTA", Planted::kSecondName, fix, "Index created successfully."},
      {"merge into, data file", "CLIENTS.DTA", Planted::kSecondName, merge, "Index created successfully."},
  };
}

const char* KindName(Planted kind) {
  switch (kind) {
    case Planted::kLinkOutside: return "a link to a file outside";
    case Planted::kDanglingLink: return "a dangling link";
    case Planted::kFifo: return "a FIFO";
    case Planted::kLinkToZero: return "a link to /dev/zero";
    case Planted::kFolder: return "a folder";
    case Planted::kOversized: return "larger than the format allows";
    case Planted::kSecondName: return "a second name of a file outside";
  }
  return "";
}

TEST(PlantedFiles, EveryProgramRefusesALinkOrSpecialFileAndChangesNothingOutside) {
  for (const Case& c : Cases()) {
    const std::string what = std::string(c.name) + ", " + c.file + " as " + KindName(c.kind);
    HeadlessMachine m("AB");
    MakeClients(m, FiveClients());
    WriteSampleDatabase(m, "A:MORE", {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}}, {{"YATES", "YORK", "10001"}});
    // A format that is fine, so that the format question is asked.
    m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n");
    const fs::path outside = m.root() / ".." / (m.root().filename().string() + "-outside");
    fs::create_directories(outside);
    const std::string precious = ReadAll(m.DrivePath('A') / "CLIENTS.DTA");
    std::ofstream(outside / "PRECIOUS", std::ios::binary) << precious;

    const fs::path at = std::string(c.file) == "PRT.CTL" ? m.root() / c.file : m.DrivePath('A') / c.file;
    fs::remove(at);
    switch (c.kind) {
      case Planted::kLinkOutside: fs::create_symlink(outside / "PRECIOUS", at); break;
      case Planted::kDanglingLink: fs::create_symlink(outside / "NEW", at); break;
      case Planted::kFifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << what; break;
      case Planted::kLinkToZero: fs::create_symlink("/dev/zero", at); break;
      case Planted::kFolder: fs::create_directory(at); break;
      case Planted::kOversized: std::ofstream(at, std::ios::binary) << std::string(20000, 'N'); break;
      case Planted::kSecondName: fs::create_hard_link(outside / "PRECIOUS", at); break;
    }

    // In a child that an alarm ends: a wait on the FIFO or an endless read
    // fails the case instead of hanging the run.
    ChildResult child = RunInChild([&] {
      ::alarm(20);
      const std::string shown = c.run(m);
      std::fwrite(shown.data(), 1, shown.size(), stdout);
      std::fflush(stdout);
      ::_exit(0);
    });
    EXPECT_EQ(child.exit_status, 0) << what << ": the program waited or read without end";
    EXPECT_NE(child.output.find(c.shown), std::string::npos) << what << "\n" << child.output;
    EXPECT_EQ(ReadAll(outside / "PRECIOUS"), precious) << what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "NEW"))) << what;
    fs::remove_all(outside);
  }
}

}  // namespace
}  // namespace kx
