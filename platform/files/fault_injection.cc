/*
 * Keeps one plan and its counters for the whole process; arming resets them, and each
 * InjectFileFault call decides from them whether its operation goes ahead.
 */
#include "platform/files/fault_injection.h"

#include <signal.h>
#include <unistd.h>

namespace kx {

namespace {

struct FaultState {
  bool armed = false;
  FaultPlan plan;
  int counted = 0;
  bool triggered = false;
};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

void ArmFileFaults(const FaultPlan& plan) {
  FaultState& s = State();
  s.armed = true;
  s.plan = plan;
  s.counted = 0;
  s.triggered = false;
}

// The counters survive disarming and can still be read until the next arming.
void DisarmFileFaults() { State().armed = false; }

int FileOpsCounted() { return State().counted; }

bool FileFaultTriggered() { return State().triggered; }

bool InjectFileFault(FileOp op) {
  FaultState& s = State();
  if (!s.armed || (s.plan.ops & static_cast<int>(op)) == 0) return false;
  ++s.counted;
  // A plan with fail_at 0 only counts, which tells a test how many operations a run makes.
  if (s.plan.fail_at <= 0) return false;
  // With fail_at 2, only operation 2 fails, or every one from 2 on when keep_failing is set.
  bool fail = s.plan.keep_failing ? s.counted >= s.plan.fail_at : s.counted == s.plan.fail_at;
  if (!fail) return false;
  s.triggered = true;
  switch (s.plan.action) {
    case FaultAction::kFail: break;
    case FaultAction::kStopSignal:
      // The operation itself goes ahead when the signal is held back.
      ::raise(SIGTERM);
      return false;
    case FaultAction::kKillOutright: ::_exit(kKilledExitStatus);
  }
  errno = s.plan.error;
  return true;
}

}  // namespace kx
