// Import files in UTF-8 and in code page 437 alike, whatever the locale.
#include "import/input_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kFields = {{"NAME", 12}, {"CITY", 8}};

std::string Record(const std::string& name, const std::string& city) {
  return name + std::string(12 - name.size(), ' ') + city + std::string(8 - city.size(), ' ') + "\r";
}

// The lines the import ends with, from "Records imported:".
std::vector<std::string> Report(const HeadlessLineConsole& console) {
  std::vector<std::string> lines = console.Lines();
  size_t i = 0;
  while (i < lines.size() && lines[i].rfind("Records imported:", 0) != 0) ++i;
  return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
}

TEST(ImportCharset, Utf8AndCodePage437FilesStoreTheSameRecords) {
  struct Case {
    const char* name;
    std::string format;
    std::string bytes;
    std::string data;
  };
  const std::string jose = "Jos\x82 N\xA3\xA4" "ez";  // as typed into the database
  const std::string zoe = "Zo\x89 M\x81ller";
  const Case cases[] = {
      {"UTF-8 mail-merge", "1", "\"Jos\u00e9 N\u00fa\u00f1ez\",Paris\r\n\"Zo\u00eb M\u00fcller\",Bern\r\n",
       Record(jose, "Paris") + Record(zoe, "Bern")},
      {"UTF-8 with a byte-order mark", "1", "\xEF\xBB\xBF\"Jos\u00e9 N\u00fa\u00f1ez\",Paris\r\n",
       Record(jose, "Paris")},
      {"code page 437 mail-merge", "1", "\"" + jose + "\",Paris\r\n\"" + zoe + "\",Bern\r\n",
       Record(jose, "Paris") + Record(zoe, "Bern")},
      // Fixed widths count characters: "Åke Ström" is nine characters and
      // eleven bytes in UTF-8.
      {"UTF-8 fixed-length text", "2", "\u00c5ke Str\u00f6m   Oslo    \r\n", Record("\x8F" "ke Str\x94m", "Oslo")},
      {"UTF-8 DIF", "3", "-1,0\nBOT\n1,0\n\"Zo\u00eb M\u00fcller\"\n1,0\n\"Bern\"\n-1,0\nEOD\n",
       Record(zoe, "Bern")},
      // A last line that is not UTF-8 makes the whole file code page 437,
      // from its first line on.
      {"UTF-8 look-alike, then a code page 437 byte", "1", "\"Jos\u00e9\",Paris\r\n\"" + zoe + "\",Bern\r\n",
       Record("Jos\xC3\xA9", "Paris") + Record(zoe, "Bern")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", kFields, {});
    m.WriteFile("B:IN.TXT", c.bytes);
    ASSERT_EQ(m.RunLines(KxImpor, "b\nin.txt\na\nclients\n" + c.format + "\n"), 0);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), c.data + "\\" + std::string(20, ' '));
    const int records = static_cast<int>(c.data.size() / 21);
    // Nothing was replaced, and nothing more is said.
    EXPECT_EQ(Report(m.line_console),
              (std::vector<std::string>{"Records imported: " + std::to_string(records), ""}));
  }
}

TEST(ImportCharset, ReplacedCharactersAreCountedWithTheirFirstLine) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {});
  m.WriteFile("B:IN.WS",
              "\"\u00c5ke Str\u00f6m\",Oslo\r\n"
              "\"S\u00f8rensen\",\u00c5rhus\r\n"
              "\"\u0141ukasz\",\u0141\u00f3d\u017a\r\n");
  ASSERT_EQ(m.RunLines(KxImpor, "b\nin.ws\na\nclients\n1\n"), 0);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), Record("\x8F" "ke Str\x94m", "Oslo") + Record("Sorensen", "\x8F" "rhus") +
                                             Record("Lukasz", "L\xA2" "dz") + "\\" + std::string(20, ' '));
  EXPECT_EQ(Report(m.line_console),
            (std::vector<std::string>{"Records imported: 3",
                                      "Characters replaced: 4 (not in code page 437), the first on line 2", ""}));
}

}  // namespace
}  // namespace kx
