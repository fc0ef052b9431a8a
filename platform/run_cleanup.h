// The clean-up of a run, installed once by every program's main whatever it
// talks to (the full screen, typed lines or nothing at all, as a job from
// the command line): a signal that ends the program (Ctrl-C, kill, a closed
// terminal or pipe) or a fault first removes the run's temporary files (see
// live_temp_files.h) and gives the terminal back to the user, then ends the
// program as the signal would have. A signal the run was told to ignore
// (nohup) stays ignored.
//
// A stop (Ctrl-Z) and the continue after it are caught too, for a console
// that keeps the terminal in modes of its own between two reads (the line
// programs' secret entry, line wrapping off): the shell gets the terminal
// back as the user had it, and the program takes it over again.
//
// The consoles do not catch these signals themselves: the one that owns the
// terminal hands its way of giving it back to SetTerminalRestore, and its
// ways for a stop to SetTerminalStop.
#ifndef KX_PLATFORM_RUN_CLEANUP_H_
#define KX_PLATFORM_RUN_CLEANUP_H_

#include <csignal>

namespace kx {

// Installs the handlers (again after a test changed them). Core dumps are
// turned off at the same time: a program holds access codes and the plain
// records of protected databases in its memory, and a core file would
// leave them on the disk in clear.
void InstallRunCleanup();

// Gives the terminal back; called from a signal handler, so it may only do
// what a handler may (write, tcsetattr). nullptr: no terminal to give back.
using TerminalRestore = void (*)();
void SetTerminalRestore(TerminalRestore restore);

// From now on a stop calls `give_back` before the program stops, and a
// continue (after any stop, also one the program could not catch) calls
// `take_again`; both from a signal handler. nullptr for both: a stop and a
// continue do nothing more than usual. A program started with stops
// ignored keeps them ignored.
void SetTerminalStop(TerminalRestore give_back, TerminalRestore take_again);

// The terminal has gone away (reading it fails for good): the run ends as
// its hang-up would, its temporary files removed, with exit status 1.
[[noreturn]] void EndRunTerminalGone();

// While one lives, the signals that end a run wait: what it guards (the
// renames that put a change of a database's files in place) is done whole
// before the run ends. Nests.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// True when the process may not leave a core file (for tests).
bool CoreDumpsOff();

}  // namespace kx

#endif  // KX_PLATFORM_RUN_CLEANUP_H_
