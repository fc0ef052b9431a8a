#include "platform/run_cleanup.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/files/live_temp_files.h"

namespace kx {

namespace {

// The signals that end a run, then the faults, after which the terminal
// must not be left in raw mode either.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int kFaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxSignal = 65;

struct sigaction g_previous[kMaxSignal] = {};
std::atomic<TerminalRestore> g_restore{nullptr};

void EndRun(int sig, siginfo_t* info, void*) {
  RemoveLiveTempFiles();
  if (TerminalRestore restore = g_restore.load()) restore();
  // Hand the signal to whoever had it before (the default action, or a
  // sanitizer's report). A fault raised by the processor comes back by
  // itself when the faulting instruction runs again, with its own details.
  ::sigaction(sig, &g_previous[sig], nullptr);
  const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!(fault && info != nullptr && info->si_code > 0)) ::raise(sig);
}

void Install(int sig) {
  struct sigaction current{};
  if (::sigaction(sig, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;
  // Installed again: what stood before the first install stays the one the
  // signal goes back to.
  if (!(current.sa_flags & SA_SIGINFO && current.sa_sigaction == EndRun)) g_previous[sig] = current;
  struct sigaction action{};
  action.sa_sigaction = EndRun;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // Once one ending signal runs the clean-up, no other interrupts it.
  for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
  ::sigaction(sig, &action, nullptr);
}

std::atomic<TerminalRestore> g_stop_give_back{nullptr};
std::atomic<TerminalRestore> g_continue_take_again{nullptr};

// Ctrl-Z: the terminal goes back to the shell as it was, then the program
// stops (the default action, taken by raising the signal again).
void StopWithTerminalBack(int sig) {
  const int saved_errno = errno;
  if (TerminalRestore give_back = g_stop_give_back.load()) give_back();
  ::signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(sig);
  // Continued: ready for the next stop.
  struct sigaction again{};
  again.sa_handler = StopWithTerminalBack;
  again.sa_flags = SA_RESTART;
  sigemptyset(&again.sa_mask);
  ::sigaction(sig, &again, nullptr);
  errno = saved_errno;
}

// Continued: the shell has set the terminal up for itself, so the
// program's own modes are set again.
void TakeTerminalAgain(int) {
  const int saved_errno = errno;
  if (TerminalRestore take_again = g_continue_take_again.load()) take_again();
  errno = saved_errno;
}

void InstallStopHandlers() {
  struct sigaction current{};
  if (::sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    struct sigaction stop{};
    stop.sa_handler = StopWithTerminalBack;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
  }
  struct sigaction cont{};
  cont.sa_handler = TakeTerminalAgain;
  cont.sa_flags = SA_RESTART;
  sigemptyset(&cont.sa_mask);
  ::sigaction(SIGCONT, &cont, nullptr);
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void InstallRunCleanup() {
  // An alternate stack lets the handler run after a stack overflow; one set
  // up by someone else (a sanitizer) is kept.
  static char alternate_stack[64 * 1024];
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = alternate_stack;
    ours.ss_size = sizeof alternate_stack;
    ::sigaltstack(&ours, nullptr);
  }
  for (int sig : kEndingSignals) Install(sig);
  for (int sig : kFaultSignals) Install(sig);

  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void SetTerminalRestore(TerminalRestore restore) { g_restore.store(restore); }

void SetTerminalStop(TerminalRestore give_back, TerminalRestore take_again) {
  g_stop_give_back.store(give_back);
  g_continue_take_again.store(take_again);
  if (give_back != nullptr || take_again != nullptr) InstallStopHandlers();
}

void EndRunTerminalGone() {
  {
    // Nothing else may end the run half-way through its clean-up.
    const sigset_t ending = EndingSignalSet();
    ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  }
  RemoveLiveTempFiles();
  if (TerminalRestore restore = g_restore.load()) restore();
  static constexpr char kMessage[] = "The terminal has gone away; stopping.\n";
  (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  // Ended as its hang-up would end it: nothing that runs at a normal exit
  // (which may write to the terminal, or wait) runs now.
  ::_exit(EXIT_FAILURE);
}

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t ending = EndingSignalSet();
  ::sigprocmask(SIG_BLOCK, &ending, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool CoreDumpsOff() {
  rlimit limit{};
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ||
         (::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0);
}

}  // namespace kx
