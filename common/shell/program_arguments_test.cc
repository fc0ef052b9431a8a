/*
 * Checks how the two command-line readers answer, refuse or accept arguments, with temporary files
 * in place of the standard streams. One helper for each reader puts a program name before the
 * test's words, makes the call and gathers the status and the text written. The job helper also
 * records what reaches the callback and any usage error. The tests then compare these results with
 * tables or literal values.
 */
#include "common/shell/program_arguments.h"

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

// Takes over the stream: it rewinds to read what was written, then closes it, so a caller must be
// finished with f.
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
  // The path differs from the command in kInfo, so an expected text such as "Usage: kx-demo" also
  // shows that messages take the name from there and not from argv[0].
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
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.find_first_not_of("0123456789."), std::string::npos) << v;
}

TEST(ProgramArguments, EachCommandLineEndsOrRunsTheProgram) {
  const std::string version_line = "kx-demo (KX) " + std::string(SystemVersion()) + "\n";
  // An empty status means the program is to run. With "--" alone the scan ends with optind equal
  // to argc, so nothing is left to refuse; with "--", "CLIENTS" it stops at index 2 and that word
  // is named. "-hV" answers the h and returns before V is read, while "-xh" is refused at x and
  // shown whole, because the complaint quotes the argument, not the letter.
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
    if (c.out_has.empty()) {
      EXPECT_EQ(o.out, "");
    } else {
      // A substring is enough here, so a case can give just the telling part of a long help text
      // or complaint.
      EXPECT_NE(o.out.find(c.out_has), std::string::npos) << o.out;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_NE(o.err.find(c.err_has), std::string::npos) << o.err;
    }
  }
}

// The form has no command name, since PrintUsageLines puts it in front. The option text ends with
// a newline and the help adds another, which leaves a blank line before the options of every job.
const ProgramInfo kJobInfo{"kx-demo", "Does the demonstration.", "A:DB --key NAME [--descending]",
                           "  --key NAME        a key\n"};

struct Parsed {
  std::optional<int> status;
  JobSettings settings;
  std::vector<std::string> taken;  // "id=value" in the order given
  std::string out;
  std::string usage_error;  // the complaint, when the words make no job
};

// A usage error leaves status empty, just as a job ready to run does, so a test must look at
// usage_error to tell them apart. Settings and words taken before the error stay in the result.
Parsed ParseJob(std::vector<const char*> args) {
  args.insert(args.begin(), "kx-demo");
  // The numbers start at 2 because 1 is kJobWord; they are the prefixes seen in taken.
  const std::vector<JobOption> own = {{"key", true, 2}, {"descending", false, 3}};
  Parsed p;
  std::FILE* out = std::tmpfile();
  try {
    p.status = ParseJobArguments(static_cast<int>(args.size()), args.data(), kJobInfo, own, p.settings,
                                 [&](int id, const std::string& value) { p.taken.push_back(std::to_string(id) + "=" + value); },
                                 out);
  } catch (const UsageError& e) {
    p.usage_error = e.what();
  }
  // Placed after the handler so that the temporary file is read and closed after a usage error
  // too.
  p.out = Contents(out);
  return p;
}

TEST(ProgramArguments, AJobIsReadInTheOrderGiven) {
  // "--descending" has no value and arrives as "3=". "--key=ZIP,1,3" arrives as one value, its
  // commas untouched. The last "--key" follows "--", so the loop after the option scan hands it
  // over as a plain word, number 1.
  Parsed p = ParseJob({"A:DB", "--key", "NAME", "--descending", "--key=ZIP,1,3", "--", "--key"});
  EXPECT_EQ(p.status, std::nullopt);
  EXPECT_EQ(p.usage_error, "");
  EXPECT_EQ(p.taken, (std::vector<std::string>{"1=A:DB", "2=NAME", "3=", "2=ZIP,1,3", "1=--key"}));

  p = ParseJob({"--data", "/d", "--code-file", "f", "--wait", "30", "-q", "A:DB"});
  EXPECT_EQ(p.settings.data, "/d");
  EXPECT_EQ(p.settings.code_file, "f");
  EXPECT_EQ(p.settings.wait_seconds, 30);
  EXPECT_TRUE(p.settings.quiet);
  // The shared options and their values go to settings, so the callback sees the database word
  // alone.
  EXPECT_EQ(p.taken, (std::vector<std::string>{"1=A:DB"}));

  p = ParseJob({"--code-fd", "3", "A:DB"});
  EXPECT_EQ(p.settings.code_fd, 3);
}

TEST(ProgramArguments, AJobsHelpListsItsOptionsAndTheOnesOfEveryJob) {
  // The word before --help goes to the callback first; the help then still ends the reading with
  // status 0.
  Parsed p = ParseJob({"A:DB", "--help"});
  EXPECT_EQ(p.status, 0);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // help begins with these lines.
  EXPECT_EQ(p.out.rfind("Usage: kx-demo [-h | --help | -V | --version]\n"
                        "       kx-demo A:DB --key NAME [--descending]\n"
                        "Does the demonstration.\n",
                        0),
            0u)
      << p.out;
  for (const char* option : {"--key NAME", "--data DIR", "--code-file FILE", "--code-fd N", "--wait SECONDS",
                             "--quiet", "See kx-demo(1) and kx(7)."}) {
    EXPECT_NE(p.out.find(option), std::string::npos) << option;
  }
  p = ParseJob({"-V"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, "kx-demo (KX) " + std::string(SystemVersion()) + "\n");
}

// An option that needs a value takes the next word even if it begins with a dash, so "-1" reaches
// the number check and fails there on its dash. "999999" has six digits and passes the nine-digit
// limit, but is more than 24 * 60 * 60 = 86400. "--key" as the last word has nothing to take and
// gets the complaint about a missing value.
TEST(ProgramArguments, WordsThatMakeNoJobAreUsageErrors) {
  struct Case {
    std::vector<const char*> args;
    std::string complaint;
  } cases[] = {
      {{"--colour"}, "argument not understood: '--colour'"},
      {{"-x"}, "argument not understood: '-x'"},
      {{"--key"}, "--key needs a value"},
      {{"--descending=yes"}, "argument not understood: '--descending=yes'"},
      {{"--wait", "ten"}, "--wait takes a whole number, not 'ten'"},
      {{"--wait", "-1"}, "--wait takes a whole number, not '-1'"},
      {{"--wait", "999999"}, "--wait takes at most 86400"},
      {{"--code-fd", ""}, "--code-fd takes a whole number, not ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complaint);
    // The whole complaint is compared, so any change to its wording or quotes must be made here
    // too.
    EXPECT_EQ(ParseJob(c.args).usage_error, c.complaint);
  }
}

}  // namespace
}  // namespace kx
