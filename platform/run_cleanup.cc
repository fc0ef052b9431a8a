#include "platform/run_cleanup.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/live_temp_files.h"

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

void EndRunTerminalGone() {
  {
    // Nothing else may end the run half-way through its clean-up.
    const sigset_t ending = EndingSignalSet();
    ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  }
  RemoveLiveTempFiles();
  if (TerminalRestore restore = g_restore.load()) restore();
  std::fputs("The terminal has gone away; stopping.\n", stderr);
  // Ended as its hang-up would end it: what is buffered goes out, and
  // nothing else runs on the way (the handlers at exit may wait on a
  // terminal or a tool that is no longer there).
  std::fflush(nullptr);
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
