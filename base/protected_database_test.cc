// A protected database A:SECRET! with the fields NAME (15) and ZIP (5),
// scrambled with the access code "KX". The bytes below were worked out by
// hand from the scrambling rule and its fixed values, not by the code under
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/kx_base.h"
#include "testing/headless_machine.h"
#include "testing/key_classes.h"

namespace kx {
namespace {

// NAME, " 15", ZIP, " 5", each line scrambled alone at the header position.
const std::string kHeader = "`\x81\xbb" "a\r\n" "2q\xa3\r\n" "l\x89\xbe\r\n" "2u\r\n";
// The same after renaming ZIP to POSTCODE.
const std::string kRenamedHeader = "`\x81\xbb" "a\r\n" "2q\xa3\r\n" "b\x8f\xc1p\x8d\xc7j\x99\r\n" "2u\r\n";
// 255 backslashes scrambled at position 1: with this key the steps repeat
// every 64 bytes.
const std::string kNewIndexBlock =
    "\xc7u\xa3\xd1\x7f\xad\xdb\x89\xb7" "e\x93\xc1o\x9d\xcby\xa7\xd5\x83\xb1_\x8d\xbbi\x97\xc5s\xa1\xcf}\xab\xd9\x87"
    "\xb5" "c\x91\xbfm\x9b\xc9w\xa5\xd3\x81\xaf]\x8b\xb9g\x95\xc3q\x9f\xcd{\xa9\xd7\x85\xb3" "a\x8f\xbdk\x99";
const std::string kNewIndex = kNewIndexBlock + kNewIndexBlock + kNewIndexBlock + kNewIndexBlock.substr(0, 63);
// Data record 1, "SMITH" and "02134" with its carriage return, then the end
// marker at data record 2.
const std::string kRecord1 = "\xbe" "f\x90\xc9kq\x9fM{)W\x85" "3a\x8fM}\xaaZ\x89\r";
const std::string kDataEnd2 = "\xc8:h\x96" "Dr N|*X\x86" "4b\x90>l\x9aHv$";
// Index entry 1 ("SM020001") and the end marker at position 2.
const std::string kEntry1 = "\xbe" "fw\xa7S\x81\xaf^";
const std::string kIndexEnd2 = "\xc8v\xa4\xd2\x80\xae\\\x8a";

const char kDefineSecret[] = "a{ENTER}secret!{ENTER}y{ENTER}KX{ENTER}NAME{ENTER}15{ENTER}ZIP{ENTER}5{ENTER}{ENTER}y{ENTER}";

// Every file under the data root with its bytes.
std::map<std::string, std::string> Snapshot(const HeadlessMachine& m) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m.root())) {
    // A lock file holds nothing and stays once made.
    if (!entry.is_regular_file() || entry.path().extension() == ".LCK") continue;
    std::string rel = std::filesystem::relative(entry.path(), m.root()).string();
    std::string file = rel.substr(0, 1) + ":" + rel.substr(2);
    files[rel] = m.ReadFile(file);
  }
  return files;
}

// A:SECRET! holding the one record SMITH, 02134.
void MakeSecret(HeadlessMachine& m) {
  m.WriteFile("A:SECRET!.HDR", kHeader);
  m.WriteFile("A:SECRET!.INX", kEntry1 + kIndexEnd2 + kNewIndex.substr(16));
  m.WriteFile("A:SECRET!.DTA", kRecord1 + kDataEnd2);
}

TEST(ProtectedDatabase, DefinitionAsksTheCodeAndWritesScrambledFiles) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxBase, kDefineSecret);
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:SECRET!: 0 Records") << m.console.Dump();
  EXPECT_EQ(m.ReadFile("A:SECRET!.HDR"), kHeader);
  EXPECT_EQ(m.ReadFile("A:SECRET!.INX"), kNewIndex);
  // The code travels on in the chain context, and nowhere else.
  EXPECT_EQ(m.context.access_code, "KX");
  EXPECT_FALSE(m.FileExists("A:SECRET!.KEY"));
}

TEST(ProtectedDatabase, RecordsAndEntriesAreScrambledWithTheirNumbers) {
  HeadlessMachine m;
  RunResult r = m.Run(RunKxBase, std::string(kDefineSecret) + "ADD{ENTER}SMITH{ENTER}02134{ENTER}Y{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:SECRET!: 1 Records") << m.console.Dump();
  std::string data = m.ReadFile("A:SECRET!.DTA");
  ASSERT_GE(data.size(), 42u);
  EXPECT_EQ(data.substr(0, 42), kRecord1 + kDataEnd2);
  EXPECT_EQ(m.ReadFile("A:SECRET!.INX"), kEntry1 + kIndexEnd2 + kNewIndex.substr(16));
}

TEST(ProtectedDatabase, OpensOnlyWithACodeOfTheSameKey) {
  struct Case {
    const char* what;
    const char* code_keys;
    bool opens;
  };
  Case cases[] = {
      {"the code itself", "KX{ENTER}", true},
      {"Enter first asks again", "{ENTER}KX{ENTER}", true},
      {"first and last exchanged", "XK{ENTER}", true},
      {"the same first and last around other keys", "K-any-thing-X{ENTER}", true},
      {"another pair of the same sum", "LW{ENTER}", true},
      {"one key off", "KY{ENTER}", false},
      {"one character", "K{ENTER}", false},
      {"the code of another database", "{ESC}KX{ENTER}", false},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    MakeSecret(m);
    const auto before = Snapshot(m);
    RunResult r = m.Run(RunKxBase, std::string("a{ENTER}secret!{ENTER}") + c.code_keys + "NAM{ENTER}");
    if (c.opens) {
      EXPECT_TRUE(r.keys_ran_out) << c.what;
      EXPECT_EQ(m.console.RowText(3), "NAME          15") << c.what;
      EXPECT_EQ(m.console.RowText(4), "ZIP            5") << c.what;
    } else {
      // Files closed, screen cleared, the program ended; nothing written.
      EXPECT_FALSE(r.keys_ran_out) << c.what;
      EXPECT_FALSE(r.exit.error.empty()) << c.what;
      EXPECT_TRUE(r.exit.target.empty()) << c.what;
      EXPECT_EQ(m.console.Dump().find_first_not_of('\n'), std::string::npos) << c.what << "\n" << m.console.Dump();
      EXPECT_EQ(Snapshot(m), before) << c.what;
    }
  }
}

TEST(ProtectedDatabase, HandedOverCodeIsCheckedWithoutAQuestion) {
  for (const char* code : {"KX", "KY"}) {
    HeadlessMachine m;
    MakeSecret(m);
    const auto before = Snapshot(m);
    m.context.database = "A:SECRET!";
    m.context.record_length = -1;
    m.context.access_code = code;
    RunResult r = m.Run(RunKxBase, "");
    if (std::string(code) == "KX") {
      EXPECT_TRUE(r.keys_ran_out);
      EXPECT_EQ(m.console.RowText(1), "A:SECRET!: 1 Records") << m.console.Dump();
    } else {
      EXPECT_FALSE(r.keys_ran_out);
      EXPECT_FALSE(r.exit.error.empty());
      EXPECT_EQ(Snapshot(m), before);
    }
  }
}

// A:SEC! as a user makes it: defined with a long code, two records added.
// With the key class of "Y" its length lines unscramble to digits of a
// length, so only the form of a length line tells that class from the right one.
const char kSecCode[] = "Zq7xWv3Kp";

void DefineSec(HeadlessMachine& m) {
  RunResult r = m.Run(RunKxBase, std::string("a{ENTER}sec!{ENTER}y{ENTER}") + kSecCode +
                                     "{ENTER}NAME{ENTER}20{ENTER}CITY{ENTER}15{ENTER}{ENTER}y{ENTER}"
                                     "ADD{ENTER}SMITH{ENTER}BOSTON{ENTER}Y{ENTER}JONES{ENTER}DENVER{ENTER}Y{ENTER}{ENTER}"
                                     "END{ENTER}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  m.context = ChainContext{};
}

TEST(ProtectedDatabase, EveryWrongKeyClassIsRefusedAndChangesNothing) {
  HeadlessMachine m;
  DefineSec(m);
  const auto before = Snapshot(m);
  ASSERT_EQ(before.size(), 3u);
  for (int key_class = 0; key_class < kKeyClasses; ++key_class) {
    if (key_class == KeyClass(kSecCode)) continue;
    m.context = ChainContext{};
    // ADD and END after the code: had the code opened the database, a record
    // would be stored and the smart keys saved.
    RunResult r = m.Run(RunKxBase, "a{ENTER}sec!{ENTER}" + TypedCode(CodeOfClass(key_class)) +
                                       "{ENTER}ADD{ENTER}X{ENTER}Y{ENTER}Y{ENTER}{ENTER}END{ENTER}Q{ENTER}");
    ASSERT_FALSE(r.keys_ran_out) << "key class " << key_class << "\n" << m.console.Dump();
    EXPECT_EQ(r.exit.error, "The access code does not open A:SEC!.") << "key class " << key_class;
    EXPECT_EQ(m.console.Dump().find_first_not_of('\n'), std::string::npos) << "key class " << key_class;
    EXPECT_EQ(Snapshot(m), before) << "key class " << key_class;
    while (m.console.keys_left() > 0) m.console.ReadKey();
  }
}

TEST(ProtectedDatabase, TheRightCodeAndAnotherOfItsClassOpen) {
  // "Zp" has the first and last characters of the right code; "!)" only
  // the same sum modulo 128.
  for (const std::string& code : {std::string(kSecCode), std::string("Zp"), std::string("!)")}) {
    HeadlessMachine m;
    DefineSec(m);
    ASSERT_EQ(KeyClass(code), KeyClass(kSecCode));
    RunResult r = m.Run(RunKxBase, "a{ENTER}sec!{ENTER}" + TypedCode(code) + "{ENTER}DIS{ENTER}#2{ENTER}");
    EXPECT_TRUE(r.keys_ran_out) << code;
    EXPECT_EQ(m.console.RowText(3), "NAME         JONES") << code << "\n" << m.console.Dump();
    EXPECT_EQ(m.console.RowText(4), "CITY         DENVER") << code;
  }
}

TEST(ProtectedDatabase, HandedOverWithoutACodeIsRefused) {
  HeadlessMachine m;
  MakeSecret(m);
  const auto before = Snapshot(m);
  m.context.database = "A:SECRET!";
  m.context.record_length = -1;
  RunResult r = m.Run(RunKxBase, "ADD{ENTER}X{ENTER}Y{ENTER}Y{ENTER}");
  EXPECT_EQ(r.exit.error, "The access code does not open A:SECRET!.");
  EXPECT_EQ(Snapshot(m), before);
}

TEST(ProtectedDatabase, CodeIsNeverShownNorWritten) {
  const std::string code = "Open-Sesame-42";
  HeadlessMachine m;
  // Stopped while the code is being typed: only the prompt and dots show.
  m.Run(RunKxBase, "a{ENTER}vault!{ENTER}y{ENTER}" + code);
  EXPECT_EQ(m.console.RowText(25), "Access Code:" + std::string(53, '.'));
  EXPECT_EQ(m.console.Dump().find("Open"), std::string::npos);

  HeadlessMachine full;
  full.Run(RunKxBase, "a{ENTER}vault!{ENTER}y{ENTER}" + code +
                          "{ENTER}NAME{ENTER}15{ENTER}{ENTER}y{ENTER}ADD{ENTER}Open-Sesame-42{ENTER}Y{ENTER}{ENTER}NAM{ENTER}{ENTER}");
  EXPECT_EQ(full.context.access_code, code);
  auto files = Snapshot(full);
  EXPECT_GE(files.size(), 3u);
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(bytes.find(code), std::string::npos) << name;
    // Not even the record typed with the same text is stored readable.
    EXPECT_EQ(bytes.find("Sesame"), std::string::npos) << name;
  }
}

TEST(ProtectedDatabase, RenamedFieldsAreWrittenScrambled) {
  HeadlessMachine m;
  MakeSecret(m);
  RunResult r = m.Run(RunKxBase, "a{ENTER}secret!{ENTER}KX{ENTER}NAM{ENTER}ZIP{ENTER}POSTCODE{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("A:SECRET!.HDR"), kRenamedHeader);
}

}  // namespace
}  // namespace kx
