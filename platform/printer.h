// The line printer. The real printer appends to the file LPT1.PRN in the
// current directory, or, when the environment variable KX_PRINTER names a
// command (such as "lp"), pipes the output to that command. KX_PRINTER=pdf
// makes the PDF printer (platform/pdf_printer.h): each print job a new PDF
// file in the current directory, or, with "pdf:COMMAND", piped to COMMAND.
// A printer that cannot be written throws FileError (57, Device I/O Error).
// LPT1.PRN may be a symbolic link only to a printer port (a character
// device); a link to anything else, or a FIFO, throws FileError 75 naming
// the file.
#ifndef KX_PLATFORM_PRINTER_H_
#define KX_PLATFORM_PRINTER_H_

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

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
};

// What the PDF printer takes from PRT.CTL: the codes that select the width,
// and the lines of a sheet (/PAGELEN).
struct PrinterSetup {
  std::string normal_width_codes = "\x12";
  std::string compressed_width_codes = "\x0F";
  int page_length = 66;
};

// The printer of a real run: LPT1.PRN in `directory`, the KX_PRINTER
// command, or the PDF printer. Throws std::runtime_error, with a message
// that names the setting, when the PDF printer's settings are wrong or its
// font is missing.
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

#endif  // KX_PLATFORM_PRINTER_H_
