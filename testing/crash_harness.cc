/*
 * Runs a program in a forked child, kills it after a delay and works out from its reports how far
 * it came. The reporting consoles send the count of inputs already read before they read the next
 * one, and ForkRun adds a last report when the run ends. RunAndKill gathers these through the pipe
 * and sets the highest count against the inputs that the steps take. TimeRun uses the same fork
 * without a kill.
 */
#include "testing/crash_harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <stdexcept>

namespace kx {

namespace {

// The report a child sends when its program has ended.
constexpr int kEnded = -1;

// The caller gets the read end and the child's pid, and has to close the one and wait for the
// other.
pid_t ForkRun(const std::function<void(int fd)>& run, int* read_fd) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    // A run that throws is still reported as ended.
    try {
      run(fds[1]);
    } catch (...) {
    }
    ReportInput(fds[1], kEnded);
    // No destructor runs: the parent's machine and its files stay as they are.
    ::_exit(0);
  }
  ::close(fds[1]);
  *read_fd = fds[0];
  return pid;
}

std::string ReadAllFrom(int fd) {
  std::string bytes;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

void ReportInput(int fd, int inputs_read) {
  // Four bytes on a pipe are written whole or not at all.
  while (::write(fd, &inputs_read, sizeof inputs_read) < 0 && errno == EINTR) {
  }
}

int ReportingConsole::ReadKey() {
  // The count goes out before it is raised, so the first report is 0, and a report of n means that
  // n inputs were read and the program has come back for another.
  ReportInput(fd_, read_++);
  return HeadlessConsole::ReadKey();
}

bool ReportingLineConsole::ReadLine(std::string* line) {
  ReportInput(fd_, read_++);
  return HeadlessLineConsole::ReadLine(line);
}

int ReportingLineConsole::ReadKeyNoEcho() {
  // Keys and lines share one counter, in the order they are read.
  ReportInput(fd_, read_++);
  return HeadlessLineConsole::ReadKeyNoEcho();
}

// Running out of keys is the normal end of a script: the exception stops here and ForkRun then
// reports the end. The context is a copy, so the caller's stays unchanged.
void RunReporting(HeadlessMachine& m, const ProgramFunction& program, ChainContext context,
                  const std::string& script, int fd) {
  ReportingConsole console(fd);
  console.Type(script);
  Platform platform{console, m.drives, m.printer, m.clock};
  try {
    program(platform, context);
  } catch (const KeysExhausted&) {
  }
}

void RunLinesReporting(HeadlessMachine& m, const LineProgramFunction& program, const std::string& input, int fd) {
  ReportingLineConsole console(fd);
  console.Type(input);
  LinePlatform platform{console, m.drives, m.printer, m.clock};
  program(platform);
}

CrashOutcome RunAndKill(const std::function<void(int fd)>& run, const std::vector<int>& step_units,
                        std::chrono::microseconds delay) {
  int fd = -1;
  // The clock starts before the fork, so the time the fork takes counts towards the delay.
  const auto deadline = std::chrono::steady_clock::now() + delay;
  const pid_t pid = ForkRun(run, &fd);
  // Reports are read as they come, so a child that ends early is not waited
  // for; the kill goes at the deadline.
  std::vector<int> reports;
  // A read may stop in the middle of a report, so bytes are gathered here and cut into ints only
  // at the end.
  std::string pending;
  for (;;) {
    const long left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    // Microseconds are split into seconds and nanoseconds: 2500000 becomes 2 s and 500000000 ns.
    struct timespec timeout = {static_cast<time_t>(left / 1000000), (left % 1000000) * 1000};
    struct pollfd p = {fd, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, &timeout, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child has ended
    pending.append(buf, static_cast<size_t>(n));
  }
  ::kill(pid, SIGKILL);
  // A child that ended before the kill keeps its pid until this wait, so the signal changes
  // nothing and the status shows a normal exit.
  const int status = Wait(pid);
  // Reports sent just before the kill may still be in the pipe.
  for (char c : ReadAllFrom(fd)) pending.push_back(c);
  for (size_t i = 0; i + sizeof(int) <= pending.size(); i += sizeof(int)) {
    int value;
    std::memcpy(&value, pending.data() + i, sizeof value);
    reports.push_back(value);
  }

  CrashOutcome outcome;
  outcome.killed = WIFSIGNALED(status);
  const bool ended = !reports.empty() && reports.back() == kEnded;
  // The input the program was asking for when it was killed.
  int asked = -1;
  // kEnded is -1 and so never raises the maximum.
  for (int r : reports) asked = std::max(asked, r);
  int end = 0;
  for (int units : step_units) {
    // Inputs count from 0, so with steps of 3 and 2 units the last inputs are 2 and 4. If 3 was
    // asked for, step 1 is acknowledged and step 2 has not had its last input; if 4 was, step 2 is
    // in flight.
    const int last = end + units - 1;
    end += units;
    if (ended || asked > last) {
      ++outcome.acknowledged;
      continue;
    }
    outcome.in_flight = asked == last;
    break;
  }
  return outcome;
}

int ScriptKeys(std::string_view script) {
  const std::deque<int> keys = ParseKeyScript(script);
  // Negative entries in the parsed script are not keys and take no read.
  return static_cast<int>(std::count_if(keys.begin(), keys.end(), [](int k) { return k >= 0; }));
}

int TypedLines(std::string_view input) { return static_cast<int>(std::count(input.begin(), input.end(), '\n')); }

std::chrono::microseconds TimeRun(const std::function<void(int fd)>& run) {
  const auto start = std::chrono::steady_clock::now();
  int fd = -1;
  const pid_t pid = ForkRun(run, &fd);
  // Reading to the end first keeps the child from blocking on a full pipe.
  ReadAllFrom(fd);
  Wait(pid);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace kx
