#include "platform/printing/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_error.h"
#include "platform/printing/printer.h"

namespace kx {

namespace {

// The command's process, ended and reaped whatever way the wait is left.
class CommandProcess {
 public:
  explicit CommandProcess(const std::string& command) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw FileError(err::kDeviceIoError);
    pid_ = ::fork();
    if (pid_ < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      throw FileError(err::kDeviceIoError);
    }
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::signal(SIGPIPE, SIG_DFL);
      if (::dup2(fds[0], STDIN_FILENO) < 0) ::_exit(127);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Set from both sides, so that the group exists before either goes on.
    ::setpgid(pid_, pid_);
    ::close(fds[0]);
    input_ = fds[1];
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  }
  ~CommandProcess() {
    CloseInput();
    if (!ended_) End();
  }
  CommandProcess(const CommandProcess&) = delete;
  CommandProcess& operator=(const CommandProcess&) = delete;

  int input() const { return input_; }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Bytes written to the command that it has not read yet.
  int Unread() const {
    int unread = 0;
    if (input_ < 0 || ::ioctl(input_, FIONREAD, &unread) != 0) return 0;
    return unread;
  }
  // True once the command has ended (it is reaped then).
  bool Ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  bool Succeeded() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
  int status() const { return status_; }
  // Ends the command and every process of its group: politely first, then
  // for certain.
  void End() {
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 25 && !Ended(); ++i) ::poll(nullptr, 0, kPrintCommandPollMs);
    ::kill(-pid_, SIGKILL);
    if (!ended_) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      ended_ = true;
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

std::string Failure(const std::string& command, int status) {
  if (WIFEXITED(status)) return command + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ").";
  return command + " failed (ended by signal " + std::to_string(WTERMSIG(status)) + ").";
}

}  // namespace

void RunPrintCommand(const std::string& command, std::string_view job, const std::function<bool()>& interrupted) {
  // A command that dies must give an error, not kill us with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  CommandProcess process(command);
  auto stop_if_asked = [&] {
    if (interrupted && interrupted()) {
      process.CloseInput();
      process.End();
      throw PrintJobRefused("Stopped waiting for " + command + ".");
    }
  };
  // Part of the job was not read: said as the command's failure when it
  // failed on its own (a command that is missing), else as the loss.
  auto refuse_unread = [&] {
    process.CloseInput();
    for (int i = 0; i < 25 && !process.Ended(); ++i) ::poll(nullptr, 0, kPrintCommandPollMs);
    const bool failed = process.Ended() && !process.Succeeded();
    const int status = process.status();
    process.End();
    if (failed) throw PrintJobRefused(Failure(command, status));
    throw PrintJobRefused(command + " did not take the whole document.");
  };

  size_t done = 0;
  while (done < job.size()) {
    stop_if_asked();
    pollfd ready{process.input(), POLLOUT, 0};
    ::poll(&ready, 1, kPrintCommandPollMs);
    const ssize_t n = ::write(process.input(), job.data() + done, job.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      // Nobody reads any more (EPIPE): the command ended early.
      refuse_unread();
    }
  }
  // All of it is in the pipe; the command has taken it once the pipe is
  // empty. A command that ends before that left part of the job unread.
  while (process.Unread() > 0) {
    if (process.Ended()) refuse_unread();
    stop_if_asked();
    ::poll(nullptr, 0, kPrintCommandPollMs);
  }
  process.CloseInput();
  while (!process.Ended()) {
    stop_if_asked();
    ::poll(nullptr, 0, kPrintCommandPollMs);
  }
  if (!process.Succeeded()) throw PrintJobRefused(Failure(command, process.status()));
}

}  // namespace kx
