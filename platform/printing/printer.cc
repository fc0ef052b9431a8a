#include "platform/printing/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/file_error.h"
#include "platform/printing/pdf_printer.h"
#include "platform/files/regular_file.h"

namespace kx {

namespace {

// The printer file: a regular file of the data folder, made when missing,
// or a printer port (a character device such as /dev/usb/lp0), which may
// stand there as a symbolic link since device files live elsewhere. A link
// to anything else is refused, so a planted link can neither make print
// output land in some other file nor make a file appear where it points.
int OpenPrinterFile(const std::filesystem::path& path) {
  try {
    return OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND);
  } catch (const FileError& e) {
    // A printer file with a second name is named, as a link is.
    if (e.number() == err::kSecondLink) throw;
    if (e.number() != err::kNotRegularFile) throw FileError(err::kDeviceIoError);
  }
  // No O_CREAT: a dangling link creates nothing.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw FileError(err::kNotRegularFile, ShownFileName(path));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    throw FileError(err::kNotRegularFile, ShownFileName(path));
  }
  // Opened without waiting for the port; writes wait for it as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Appends to a file, opening it for each job so that other programs of the
// system see whole jobs.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(std::string_view bytes) override {
    if (fd_ < 0) {
      fd_ = OpenPrinterFile(path_);
    }
    // A piece that fails part way is taken back whole, so that writing it
    // again once the device is ready prints every line once.
    const off_t start = ::lseek(fd_, 0, SEEK_END);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (done > 0 && start >= 0 && ::ftruncate(fd_, start) != 0) {
          // The device refuses even that; the error below is what counts.
        }
        throw FileError(err::kDeviceIoError);
      }
      done += static_cast<size_t>(n);
    }
  }
  void Finish() override {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  void Abandon() override { Finish(); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Pipes each job to a command run by the shell; the command is the user's
// own setting, as with any print spooler configuration.
class PipePrinter : public Printer {
 public:
  explicit PipePrinter(std::string command) : command_(std::move(command)) {}
  ~PipePrinter() override {
    try {
      Finish();
    } catch (...) {
    }
  }
  void Write(std::string_view bytes) override {
    if (!pipe_) {
      // A command that dies must give an error, not kill us with SIGPIPE.
      ::signal(SIGPIPE, SIG_IGN);
      pipe_ = ::popen(command_.c_str(), "w");
      if (!pipe_) throw FileError(err::kDeviceIoError);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), pipe_) != bytes.size() || std::fflush(pipe_) != 0) {
      ::pclose(pipe_);
      pipe_ = nullptr;
      throw FileError(err::kDeviceIoError);
    }
  }
  void Finish() override {
    if (!pipe_) return;
    int status = ::pclose(pipe_);
    pipe_ = nullptr;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw FileError(err::kDeviceIoError);
  }
  void Abandon() override {
    if (pipe_) ::pclose(pipe_);
    pipe_ = nullptr;
  }

 private:
  std::string command_;
  FILE* pipe_ = nullptr;
};

}  // namespace

std::unique_ptr<Printer> MakeSystemPrinter(const std::filesystem::path& directory, const PrinterSetup& setup) {
  const char* command = std::getenv("KX_PRINTER");
  if (command && *command) {
    const std::string_view c = command;
    if (c == "pdf" || c.substr(0, 4) == "pdf:") {
      const std::string printer(c);
      // Only the kind of delivery is known now; the rest is read as each
      // job starts.
      const std::string pipe_to = PdfCommand(printer);
      return std::make_unique<PdfPrinter>(
          setup, [printer](PdfJob job) { return ReadPdfSettings(printer, kSystemPapersizeFile, job); },
          pipe_to.empty() ? NumberedPdfFiles(directory) : PdfToCommand(pipe_to));
    }
    return std::make_unique<PipePrinter>(command);
  }
  return std::make_unique<FilePrinter>(directory / "LPT1.PRN");
}

void CapturePrinter::Write(std::string_view bytes) {
  if (failing_) throw FileError(err::kDeviceIoError);
  output_.append(bytes);
  job_.append(bytes);
}

void CapturePrinter::Finish() {
  if (failing_finish_) throw FileError(err::kDeviceIoError);
  if (!job_.empty()) jobs_.push_back(std::move(job_));
  job_.clear();
}

void CapturePrinter::Abandon() {
  ++abandoned_;
  job_.clear();
}

}  // namespace kx
