/*
 * Runs HandleStandardArguments on one command line after another and compares the exit status and
 * the text sent to each stream. Handle puts a program path before the arguments and passes two
 * temporary files in place of stdout and stderr, which Contents then turns into strings. A status
 * without a value means that the program would go on to run.
 */
#include "common/program_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kx {
namespace {

const ProgramInfo kInfo{"kx-demo", "Does the demonstration."};

struct Outcome {
  std::optional<int> status;
  std::string out, err;
};

// Rewinds first, since writing left the position at the end, and closes `f`, so a stream can be
// read back only once.
std::string Contents(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

Outcome Handle(std::vector<const char*> args) {
  // This argv[0] has a path, yet the expected texts say plain kx-demo: the name printed is
  // info.command.
  args.insert(args.begin(), "/some/where/kx-demo");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Outcome o;
  o.status = HandleStandardArguments(static_cast<int>(args.size()), args.data(), kInfo, out, err);
  o.out = Contents(out);
  o.err = Contents(err);
  return o;
}

TEST(ProgramArguments, VersionComesFromTheBuild) {
  const std::string v(SystemVersion());
  // An empty version would pass the next check, so it is ruled out first.
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

// "-xh" is shown whole because an option error leaves index at 1. For "--" and "CLIENTS" the scan
// ends with optind at 2, so argv[2] is shown; with "--" alone optind equals argc, 2, and the
// program runs.
TEST(ProgramArguments, EachCommandLineEndsOrRunsTheProgram) {
  const std::string version_line = "kx-demo (KX) " + std::string(SystemVersion()) + "\n";
  struct Case {
    const char* what;
    std::vector<const char*> args;
    std::optional<int> status;
    std::string out_has;  // empty: nothing at all written
    std::string err_has;
  } cases[] = {
      {"no argument runs the program", {}, std::nullopt, "", ""},
      {"--version", {"--version"}, 0, version_line, ""},
      {"-V", {"-V"}, 0, version_line, ""},
      {"--help", {"--help"}, 0, "Usage: kx-demo [-h | --help | -V | --version]\nDoes the demonstration.\n", ""},
      {"-h", {"-h"}, 0, "Usage: kx-demo [-h | --help | -V | --version]\nDoes the demonstration.\n", ""},
      {"a long option shortened", {"--vers"}, 0, version_line, ""},
      {"the first of two answers", {"--version", "--help"}, 0, version_line, ""},
      {"the first of two short ones", {"-hV"}, 0, "Usage: kx-demo", ""},
      {"only -- runs the program", {"--"}, std::nullopt, "", ""},
      {"an unknown option", {"--verbose"}, 2, "", "kx-demo: argument not understood: '--verbose'\n"
                                                  "Usage: kx-demo [-h | --help | -V | --version]\n"
                                                  "Try 'kx-demo --help'.\n"},
      {"an unknown short option", {"-x"}, 2, "", "argument not understood: '-x'\nUsage: kx-demo"},
      {"an unknown one before a known one", {"-xh"}, 2, "", "argument not understood: '-xh'"},
      {"a value for an option that takes none", {"--help=all"}, 2, "", "argument not understood: '--help=all'"},
      {"a plain word", {"CLIENTS"}, 2, "", "Try 'kx-demo --help'."},
      {"an empty argument", {""}, 2, "", "argument not understood: ''"},
      {"a single dash", {"-"}, 2, "", "argument not understood: '-'"},
      {"a word after --", {"--", "CLIENTS"}, 2, "", "argument not understood: 'CLIENTS'"},
      {"a refusal before a request", {"x", "--help"}, 2, "", "'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = Handle(c.args);
    EXPECT_EQ(o.status, c.status);
    // A search for an empty text succeeds in any output, so silence has to be compared for
    // equality.
    if (c.out_has.empty()) {
      EXPECT_EQ(o.out, "");
    } else {
      EXPECT_NE(o.out.find(c.out_has), std::string::npos) << o.out;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_NE(o.err.find(c.err_has), std::string::npos) << o.err;
    }
  }
}

}  // namespace
}  // namespace kx
