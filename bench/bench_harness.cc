/*
 * Times other programs for the benchmarks and prepares the files they work on. One timer spawns a
 * program with its streams redirected and waits for it; the other plays a script of awaited texts
 * and keystrokes on a pseudo-terminal, collecting the output in one buffer that the waits search
 * and the steps trim. Both read the steady clock just before the process is created and again once
 * it has been waited for, and both count anything but a normal exit with status 0 as a failure.
 * The database helpers map a name such as "A:BENCH" to files in the folder A under the root.
 */
#include "bench/bench_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/database/field_layout.h"
#include "platform/files/drives.h"

extern char** environ;

namespace kx::bench {

// The conversion is to floating point, so fractions survive: 1,500 microseconds give 1.5.
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Works on its own copy, so sorting leaves the caller's order alone. For 4, 1, 3, 2 the index is 4
// / 2 = 2, which picks 3 from the sorted values.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The default counts only when no argument is given: atoi turns a word such as "abc" into 0, which
// then becomes 1 run.
int RunsFromArguments(int argc, char** argv, int default_runs) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : default_runs;
  return runs < 1 ? 1 : runs;
}

void PrintInProcessNote() {
  std::printf("kx: inside this process on the headless console (no start-up, no terminal); "
              "peer: a whole process. For whole processes on both sides see whole_process_bench.\n");
}

double TimeProcess(const ProcessRun& run) {
  std::vector<std::string> args = run.args;
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must therefore not change until the spawn
  // is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_store;
  // The loop below leaves out an inherited LC_ALL when this one is set, so the program finds a
  // single value; other variables pass through unchanged.
  if (run.c_locale) env_store.push_back("LC_ALL=C");
  for (char** e = environ; *e; ++e) {
    if (!run.c_locale || std::string(*e).rfind("LC_ALL=", 0) != 0) env_store.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, run.input.c_str(), O_RDONLY, 0);
  if (!run.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  // File actions run in the order they were added. With the change of folder last, relative input
  // and output paths still start from the caller's folder.
  if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());

  const auto t0 = Clock::now();
  pid_t pid;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // `pid` is set only when the spawn succeeded, so there is nothing to wait for otherwise.
  if (rc == 0) waitpid(pid, &status, 0);
  const auto t1 = Clock::now();
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (run.may_fail) return -1;
    std::fprintf(stderr, "%s failed\n", run.args[0].c_str());
    std::exit(2);
  }
  return Millis(t1 - t0);
}

namespace {

// Reads what the terminal shows into `seen` until it holds `text`; false at
// the end of the output or after the deadline.
bool ReadUntil(int fd, std::string& seen, const std::string& text, Clock::time_point deadline) {
  char buf[65536];
  // The whole of `seen` is searched again after each read, so a text split between two reads is
  // still found.
  while (text.empty() || seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // On Linux, reading a pseudo-terminal whose program has gone fails with an error instead of
    // returning 0, so both count as the end of the output.
    if (n <= 0) return text.empty();
    seen.append(buf, static_cast<size_t>(n));
    if (text.empty()) return true;
  }
  return true;
}

}  // namespace

double TimeOnTerminal(const TerminalRun& run) {
  std::vector<std::string> args = run.args;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int fd = -1;
  const auto t0 = Clock::now();
  const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    return -1;
  }
  if (pid == 0) {
    // The folder changes before execv, so a relative args[0] is looked up from there. _exit keeps
    // the child from flushing output buffers copied from the parent.
    if (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("KX_CHAIN_FD");
    ::unsetenv("KX_PRINTER");
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Called afresh for each wait, so the minute applies to a single step and not to the whole
  // script.
  const auto deadline = [] { return Clock::now() + std::chrono::seconds(60); };
  std::string seen;
  bool ok = true;
  for (const TerminalStep& step : run.steps) {
    if (!step.expect.empty() && !ReadUntil(fd, seen, step.expect, deadline())) {
      std::fprintf(stderr, "%s: waited in vain for \"%s\"\n", run.args[0].c_str(), step.expect.c_str());
      ok = false;
      break;
    }
    // What followed the awaited text may already hold the next question.
    if (!step.expect.empty()) seen.erase(0, seen.find(step.expect) + step.expect.size());
    if (::write(fd, step.keys.data(), step.keys.size()) != static_cast<ssize_t>(step.keys.size())) ok = false;
  }
  if (ok && !run.expect_at_end.empty() && !ReadUntil(fd, seen, run.expect_at_end, deadline())) {
    std::fprintf(stderr, "%s: the end did not show \"%s\"\n", run.args[0].c_str(), run.expect_at_end.c_str());
    ok = false;
  }
  // Drain the output so that the program is never held up writing it.
  if (ok) ReadUntil(fd, seen, std::string(1, '\0') + "never", deadline());
  int status = 0;
  // After a failed step the program may still be waiting for keys; without the kill, waitpid could
  // block for good.
  if (!ok) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  const auto t1 = Clock::now();
  ::close(fd);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (ok) std::fprintf(stderr, "%s ended with status %d\n", run.args[0].c_str(), status);
    // Shows at most the last 400 bytes: with 1,000 collected, it starts at 600.
    const size_t tail = seen.size() > 400 ? seen.size() - 400 : 0;
    std::fprintf(stderr, "output: ...%s\n", seen.substr(tail).c_str());
    return -1;
  }
  return Millis(t1 - t0);
}

std::filesystem::path MakeScratchFolder(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "A");
  std::filesystem::create_directory(root / "B");
  return root;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> WriteDatabase(const std::filesystem::path& root, const std::string& database,
                                       const std::vector<FieldDef>& fields,
                                       const std::vector<std::vector<std::string>>& records, bool with_index) {
  const Layout layout = MakeLayout(fields);
  WriteHeader(Drives(root), database, fields, ScrambleKey{});
  // "A:BENCH" becomes root/A/BENCH: character 0 is the drive, and the name starts after the colon.
  const std::string base = (root / database.substr(0, 1) / database.substr(2)).string();
  std::vector<std::string> stored;
  std::ofstream data(base + ".DTA", std::ios::binary);
  std::ofstream index;
  if (with_index) index.open(base + ".INX", std::ios::binary);
  for (size_t i = 0; i < records.size(); ++i) {
    stored.push_back(JoinRecord(layout, records[i]));
    data << stored.back();
    // Record numbers in the index start at 1, so the record at i = 0 is entered as 1.
    if (with_index) index << BuildIndexEntry(layout, records[i], static_cast<int>(i + 1));
  }
  // The end markers follow the last record, and are written even when there are no records.
  data << DataEndMarker(layout);
  if (with_index) index << IndexEndMarker(layout);
  return stored;
}

std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& root, const std::string& database) {
  const std::string base = (root / database.substr(0, 1) / database.substr(2)).string();
  return {base + ".HDR", base + ".INX", base + ".DTA"};
}

// `what` must not be empty, since the search moves on by its length. "aa" is found twice in
// "aaaa", at 0 and 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace kx::bench
