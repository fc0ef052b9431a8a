#include "common/shell/chain_context.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/files/file_error.h"
#include "platform/program_start.h"
#include "testing/child_process.h"

namespace kx {
namespace {

// A context with every item in use and at its largest: 41 fields of 12-
// character names (position 42 too), ten 75-character smart keys, pending
// keystrokes, an access code with bytes a text file could not hold, and the
// hand-over mark.
ChainContext FullContext() {
  ChainContext c;
  c.database = "B:CLIENTS!";
  c.record_length = -2665;
  c.entry_size = 86;
  c.screen_width = 40;
  c.record_count = 9999;
  c.field_count = 41;
  c.foreground = 14;
  c.background = 1;
  for (int k = 0; k < 10; ++k) {
    std::string key = "SOR/" + std::to_string(k) + ",\"\xFF/";
    key.resize(75, static_cast<char>('a' + k));
    c.smart_keys[static_cast<size_t>(k)] = key;
  }
  c.pending_keys = "NAME/Y/\r";
  c.access_code = std::string("se\0cr\xE9t,\n", 9);
  for (int i = 1; i <= 42; ++i) {
    std::string name = "F" + std::to_string(i) + ", \"\xFE#";
    name.resize(12, '*');
    c.field_names[static_cast<size_t>(i)] = name;
    c.field_lengths[static_cast<size_t>(i)] = static_cast<int16_t>(i == 42 ? 1 : 65);
  }
  return c;
}

TEST(ChainContext, EncodesAndDecodesEveryItem) {
  const ChainContext full = FullContext();
  std::optional<ChainContext> back = DecodeContext(EncodeContext(full));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, full);
}

TEST(ChainContext, DamagedBytesDecodeToNothing) {
  const std::string bytes = EncodeContext(FullContext());
  // Cut short anywhere, or with a byte too many, or with another mark.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(DecodeContext(bytes.substr(0, n)).has_value()) << "cut at " << n;
  }
  EXPECT_FALSE(DecodeContext(bytes + "x").has_value());
  std::string other = bytes;
  other[3] = '2';
  EXPECT_FALSE(DecodeContext(other).has_value());
}

TEST(ChainContext, SizesOutsideTheLimitsDecodeToNothing) {
  // A receiver sizes its tables by these numbers, so a context that breaks
  // the limits is refused as a whole.
  struct Case {
    const char* what;
    std::function<void(ChainContext&)> change;
    bool accepted;
  };
  const Case cases[] = {
      {"as made", [](ChainContext&) {}, true},
      {"record length -1", [](ChainContext& c) { c.record_length = -1; }, true},
      {"42 fields", [](ChainContext& c) { c.field_count = 42; }, false},
      {"negative field count", [](ChainContext& c) { c.field_count = -1; }, false},
      {"record length -2666", [](ChainContext& c) { c.record_length = -2666; }, false},
      {"record length -32768", [](ChainContext& c) { c.record_length = -32768; }, false},
      {"entry size 87", [](ChainContext& c) { c.entry_size = 87; }, false},
      {"10000 records", [](ChainContext& c) { c.record_count = 10000; }, false},
      {"field of 66", [](ChainContext& c) { c.field_lengths[7] = 66; }, false},
      {"negative field length", [](ChainContext& c) { c.field_lengths[42] = -1; }, false},
  };
  for (const Case& k : cases) {
    ChainContext c = FullContext();
    k.change(c);
    EXPECT_EQ(ContextWithinLimits(c), k.accepted) << k.what;
    EXPECT_EQ(DecodeContext(EncodeContext(c)).has_value(), k.accepted) << k.what;
  }
}

TEST(ChainContext, ClearEmptiesEveryItem) {
  ChainContext c = FullContext();
  ClearContext(c);
  EXPECT_EQ(c, ChainContext{});
  EXPECT_TRUE(c.access_code.empty());
  EXPECT_EQ(c.record_length, 0);
}

// The context of a hand-over travels from this process to a program it
// starts: the child of the test replaces itself with kx-chain-echo, which
// takes the context, checks that neither the pipe nor its variable is left
// behind, and writes back what it decoded.
ChildResult HandTo(const std::string& program, const std::string& bytes) {
  return RunInChild([&] { StartProgram(program, bytes); });
}

TEST(ChainContextHandOver, FullContextArrivesUnchangedInAnotherProcess) {
  const ChainContext full = FullContext();
  ChildResult r = HandTo("KX-CHAIN-ECHO", EncodeContext(full));
  ASSERT_EQ(r.exit_status, 0) << "3: did not decode, 4: variable left, 5: pipe left open, 99: not started";
  std::optional<ChainContext> arrived = DecodeContext(FromHex(r.output));
  ASSERT_TRUE(arrived.has_value()) << r.output;
  EXPECT_EQ(*arrived, full);
  EXPECT_EQ(arrived->record_length, -2665);
  EXPECT_EQ(arrived->access_code, full.access_code);
  EXPECT_EQ(arrived->smart_keys[9].size(), 75u);
  EXPECT_EQ(arrived->field_names[42], full.field_names[42]);
}

TEST(ChainContextHandOver, StartWithoutContextSeesNothing) {
  ChildResult r = HandTo("KX-CHAIN-ECHO", "");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "");
}

TEST(ChainContextHandOver, MissingTargetLeavesTheHandingProgramRunning) {
  ChildResult r = RunInChild([] {
    try {
      StartProgram("KX-NOWHERE", EncodeContext(FullContext()));
    } catch (const FileError& e) {
      std::printf("%d %s", e.number(), e.what());
      std::fflush(stdout);
      ::_exit(7);
    }
  });
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(r.output, "53 File Not Found");
}

}  // namespace
}  // namespace kx
