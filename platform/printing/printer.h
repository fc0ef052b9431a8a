// The line printer. The real printer appends to the file LPT1.PRN in the
// current directory, or, when the environment variable KX_PRINTER names a
// command (such as "lp"), pipes the output to that command. KX_PRINTER=pdf
// makes the PDF printer (platform/printing/pdf_printer.h): each print job a new PDF
// file in the current directory, or, with "pdf:COMMAND", piped to COMMAND.
// A printer that cannot be written throws FileError (57, Device I/O Error),
// or PrintJobRefused when there is more to tell the user.
//
// A printer that draws on paper also takes jobs placed by measure (label
// sheets), and tells where each job went ("Printed to LPT1-0003.pdf").
// LPT1.PRN may be a symbolic link only to a printer port (a character
// device); a link to anything else, or a FIFO, throws FileError 75 naming
// the file.
#ifndef KX_PLATFORM_PRINTING_PRINTER_H_
#define KX_PLATFORM_PRINTING_PRINTER_H_

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/printing/printed_page.h"

namespace kx {

// A print job refused for a reason the user is told in words: a setting of
// the PDF printer that is wrong, its font missing, a print command that
// failed or did not take the whole document. Like any refused job, it may be
// tried again once the user has put things right.
class PrintJobRefused : public FileError {
 public:
  explicit PrintJobRefused(const std::string& reason) : FileError(err::kDeviceIoError, reason, "") {}
};

// Where a printer that draws on paper puts the lines of a job.
enum class LinePlacement {
  // A page inside the paper's printable area (reports).
  kInsideMargins,
  // Exactly where the line printer would print them, from the paper's
  // corner: labels on continuous stock, whose print positions are the user's
  // own calibration.
  kAsLinePrinter,
};

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Ends the current print job (the piped command sees the end of its
  // input, the PDF printer delivers its file). A printer that cannot take
  // the job throws FileError; the PDF printer then keeps the job, so that
  // Finish, once the user has made the device ready, delivers it whole.
  virtual void Finish() {}
  // Drops the current job without delivering it; what a line printer has
  // printed stays printed.
  virtual void Abandon() {}

  // Whether the printer draws on paper (the PDF printer) and so takes
  // placed jobs.
  virtual bool draws_on_paper() const { return false; }
  // Prints a whole job placed by measure, on its own paper. A printer that
  // cannot deliver it throws FileError and keeps nothing of it. One that
  // does not draw on paper refuses it.
  virtual void PrintPlaced(const PlacedJob& job) { throw FileError(err::kDeviceIoError); }
  // For the jobs from now on.
  virtual void set_line_placement(LinePlacement placement) {}
  // The mode the files of the jobs from now on are never more open than:
  // a PDF delivered into the data folder takes no more than the data file
  // of the database it was printed from. Nothing: the user's umask alone.
  void set_most_open(std::optional<mode_t> mode) { most_open_ = mode; }

  // What became of the last job delivered, for the user ("Printed to
  // LPT1-0003.pdf", "Sent to lp -d office"), told once: empty afterwards,
  // and from a printer with nothing to tell.
  std::string TakeDeliveryNote() { return std::exchange(delivery_note_, std::string()); }

  // While a job's command runs, `interrupted` is asked every few hundredths
  // of a second; true ends the command and refuses the job. Empty: never.
  void set_wait_interrupt(std::function<bool()> interrupted) { wait_interrupt_ = std::move(interrupted); }

 protected:
  void set_delivery_note(std::string note) { delivery_note_ = std::move(note); }
  const std::function<bool()>& wait_interrupt() const { return wait_interrupt_; }
  const std::optional<mode_t>& most_open() const { return most_open_; }

 private:
  std::string delivery_note_;
  std::function<bool()> wait_interrupt_;
  std::optional<mode_t> most_open_;
};

// Sets a printer's wait interrupt for as long as it lives.
class ScopedWaitInterrupt {
 public:
  ScopedWaitInterrupt(Printer& printer, std::function<bool()> interrupted) : printer_(printer) {
    printer_.set_wait_interrupt(std::move(interrupted));
  }
  ~ScopedWaitInterrupt() { printer_.set_wait_interrupt(nullptr); }
  ScopedWaitInterrupt(const ScopedWaitInterrupt&) = delete;
  ScopedWaitInterrupt& operator=(const ScopedWaitInterrupt&) = delete;

 private:
  Printer& printer_;
};

// What the PDF printer takes from PRT.CTL: the codes that select the width,
// and the lines of a sheet (/PAGELEN).
struct PrinterSetup {
  WidthCodes width_codes;
  int page_length = kDefaultPageLength;
};

// The printer of a real run: LPT1.PRN in `directory`, the KX_PRINTER
// command, or the PDF printer. The PDF printer reads its settings and its
// font only when a job starts, and refuses that job when one is wrong, so a
// program that never prints is never stopped by them.
std::unique_ptr<Printer> MakeSystemPrinter(const std::filesystem::path& directory,
                                           const PrinterSetup& setup = {});

// The printer of tests: keeps what was printed; can be told to fail.
// Each job it finished is kept too, and it can be told to refuse the ends
// of jobs.
class CapturePrinter : public Printer {
 public:
  void Write(std::string_view bytes) override;
  void Finish() override;
  void Abandon() override;
  const std::string& output() const { return output_; }
  const std::vector<std::string>& jobs() const { return jobs_; }
  int abandoned() const { return abandoned_; }
  void set_failing(bool failing) { failing_ = failing; }
  void set_failing_finish(bool failing) { failing_finish_ = failing; }

 private:
  std::string output_;
  std::string job_;
  std::vector<std::string> jobs_;
  int abandoned_ = 0;
  bool failing_ = false;
  bool failing_finish_ = false;
};

}  // namespace kx

#endif  // KX_PLATFORM_PRINTING_PRINTER_H_
