/*
 * RunJob runs one command-line job and turns each way it can end into an exit status, with a
 * message on the host's error stream when it fails. The job has to call Parse before the rest,
 * because the data folder, the lock wait and the source of the access code come from the settings
 * it fills. Platforms and the key are made at first use and then kept for the run. In a real
 * process both platforms share one set of drives and one printer.
 */
#include "common/shell/job.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include "common/shell/access_code_file.h"
#include "common/shell/chain_context.h"
#include "common/database/database_name.h"
#include "common/database/printer_control.h"
#include "platform/terminal/batch_console.h"
#include "platform/files/file_error.h"

namespace kx {

JobRun::~JobRun() { EndProgress(); }

std::optional<int> JobRun::Parse(const std::vector<JobOption>& own,
                                 const std::function<void(int id, const std::string& value)>& take) {
  std::optional<int> status = ParseJobArguments(argc_, argv_, info_, own, settings_, take, host_.out);
  // A negative descriptor means none was given; 0 counts as given. The check is skipped when
  // parsing has already produced a status.
  if (!status && !settings_.code_file.empty() && settings_.code_fd >= 0) {
    throw UsageError("--code-file and --code-fd cannot both give the access code");
  }
  return status;
}

Platform& JobRun::platform() {
  if (platform_ == nullptr) {
    platform_ = &host_.PlatformFor(settings_.data);
    // The wait is set once, when the platform is first fetched, so later changes to the settings
    // have no effect on it.
    platform_->locks.set_wait(std::chrono::seconds(settings_.wait_seconds));
  }
  return *platform_;
}

LinePlatform& JobRun::line_platform() {
  if (line_platform_ == nullptr) {
    line_platform_ = &host_.LinePlatformFor(settings_.data);
    line_platform_->locks.set_wait(std::chrono::seconds(settings_.wait_seconds));
  }
  return *line_platform_;
}

ScrambleKey JobRun::AccessKey() {
  // A descriptor such as a pipe can't be read twice, so a second protected database in the same
  // run depends on the kept key.
  if (key_) return *key_;
  const TextCharset charset = TextCharsetOfEnvironment();
  std::string code;
  try {
    if (!settings_.code_file.empty()) {
      code = ReadAccessCodeFile(settings_.code_file, charset);
    } else if (settings_.code_fd >= 0) {
      code = ReadAccessCodeFd(settings_.code_fd, charset);
    } else {
      throw JobFailure(kJobFailed, "a protected database needs its access code: give --code-file FILE or --code-fd N");
    }
  } catch (const AccessCodeFileError& e) {
    throw JobFailure(kJobFailed, e.what());
  }
  key_ = DeriveKey(code);
  // Only the derived key is kept; the typed code is overwritten as soon as it has served.
  WipeString(code);
  return *key_;
}

void JobRun::CheckName(std::string_view db) {
  if (!IsValidDatabaseString(db)) {
    throw JobFailure(kJobFailed, "'" + std::string(db) + "' is not a database name (a drive A to H, a colon and 1 to 8 letters, digits or \"!\")");
  }
}

OpenedDatabase JobRun::Open(std::string_view db, LockMode mode) {
  CheckName(db);
  Platform& p = platform();
  // The key is supplied through a callback, so a job on an unprotected database never reaches
  // AccessKey and needs no code option.
  OpenedDatabase opened = OpenDatabase(p.drives, p.locks, db, mode, [this, db] {
    return IsProtectedName(db) ? AccessKey() : ScrambleKey{};
  });
  // Refuse always throws, so the lines below deal with an opened database.
  if (!opened.ok()) Refuse(opened);
  // A job that asks for the writer's lock changes the database.
  if (mode == LockMode::kExclusive && opened.read_only) throw JobFailure(kJobFailed, ReadOnlyMessage(db));
  return opened;
}

// A database in use gets a status of its own, so a calling script can tell it from other failures.
void JobRun::Refuse(const OpenedDatabase& opened) {
  throw JobFailure(opened.refusal == OpenRefusal::kInUse ? kJobInUse : kJobFailed, RefusalMessage(opened));
}

void JobRun::Summary(std::string_view line) {
  // The progress line is removed even when quiet suppresses the summary.
  EndProgress();
  if (settings_.quiet) return;
  std::fprintf(host_.err, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void JobRun::Progress(std::string_view line) {
  // Output sent to a file or pipe gets no progress text, and so no control sequences.
  if (!host_.err_is_terminal) return;
  // Back to the start of the line, the new text, the rest of the old one
  // cleared.
  std::fprintf(host_.err, "\r%.*s\x1b[K", static_cast<int>(line.size()), line.data());
  // The text ends without a newline, so it must be flushed to show at once.
  std::fflush(host_.err);
  progress_shown_ = true;
}

void JobRun::EndProgress() {
  // The flag makes repeated calls harmless: the summary, the error paths and the destructor can
  // all call this.
  if (!progress_shown_) return;
  progress_shown_ = false;
  std::fputs("\r\x1b[K", host_.err);
}

int RunJob(JobHost& host, const ProgramInfo& info, int argc, const char* const* argv,
           const std::function<int(JobRun&)>& job) {
  const std::string command(info.command);
  JobRun run(host, info, argc, argv);
  auto fail = [&](int status, const std::string& message) {
    run.EndProgress();
    std::fprintf(host.err, "%s: %s\n", command.c_str(), message.c_str());
    return status;
  };
  // The first matching handler wins, so the general std::runtime_error stands last; placed
  // earlier, it would take every type derived from it.
  try {
    const int status = job(run);
    // A print job still open ends here, so a printer command that failed
    // is told rather than lost.
    if (run.platform_ != nullptr) run.platform_->printer.Finish();
    // The pointers are tested directly, since calling the accessors would build a platform for a
    // job that never used one.
    if (run.line_platform_ != nullptr) run.line_platform_->printer.Finish();
    return status;
  } catch (const UsageError& e) {
    run.EndProgress();
    std::fprintf(host.err, "%s: %s\n", command.c_str(), e.what());
    PrintUsageLines(host.err, info);
    std::fprintf(host.err, "Try '%s --help'.\n", command.c_str());
    return kJobUsage;
  } catch (const JobFailure& e) {
    return fail(e.status, e.what());
  } catch (const FileError& e) {
    return fail(kJobFailed, e.what());
  } catch (const QuestionWithoutTerminal& e) {
    return fail(kJobFailed, e.what());
  } catch (const std::bad_alloc&) {
    return fail(kJobFailed, "out of memory");
  } catch (const std::runtime_error& e) {
    // A setting that makes no printer (KX_PRINTER=pdf with KX_PAPER=a5,
    // say) names itself.
    return fail(kJobFailed, e.what());
  }
}

namespace {

// A real process: the data folder's drives, the system's printer and clock,
// consoles with nobody at them.
class SystemJobHost : public JobHost {
 public:
  SystemJobHost() { err_is_terminal = ::isatty(STDERR_FILENO) == 1; }

  Platform& PlatformFor(const std::filesystem::path& data) override {
    Make(data);
    return *platform_;
  }
  LinePlatform& LinePlatformFor(const std::filesystem::path& data) override {
    Make(data);
    return *line_platform_;
  }

 private:
  void Make(const std::filesystem::path& data) {
    // The first call decides the data folder; a later call with another path gets the platforms
    // already made.
    if (platform_) return;
    std::filesystem::path root = data.empty() ? std::filesystem::current_path() : data;
    std::error_code error;
    // With the error argument a folder that can't be examined counts as missing instead of
    // throwing, so both cases give the same message.
    if (!std::filesystem::is_directory(root, error)) {
      throw JobFailure(kJobFailed, root.string() + ": no such data folder");
    }
    // The printer setup reads the drives, and both platforms are built on drives and printer, so
    // this order is fixed.
    drives_ = std::make_unique<Drives>(root);
    printer_ = MakeSystemPrinter(root, PrinterSetupOf(*drives_));
    platform_ = std::make_unique<Platform>(Platform{console_, *drives_, *printer_, clock_});
    platform_->text_charset = TextCharsetOfEnvironment();
    line_platform_ = std::make_unique<LinePlatform>(LinePlatform{line_console_, *drives_, *printer_, clock_});
  }

  // Members are destroyed in reverse order, so the platforms go before the printer, drives, clock
  // and consoles they were built on.
  BatchConsole console_;
  BatchLineConsole line_console_;
  SystemClock clock_;
  std::unique_ptr<Drives> drives_;
  std::unique_ptr<Printer> printer_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<LinePlatform> line_platform_;
};

}  // namespace

std::unique_ptr<JobHost> MakeSystemJobHost() { return std::make_unique<SystemJobHost>(); }

std::string GroupedCount(long count) {
  std::string digits = std::to_string(count < 0 ? -count : count);
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
  // then 1,234,567. With three digits or fewer the loop doesn't run. The sign is added last so
  // that it isn't counted as a digit.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return count < 0 ? "-" + digits : digits;
}

}  // namespace kx
