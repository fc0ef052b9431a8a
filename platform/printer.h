// The line printer. The real printer appends to the file LPT1.PRN in the
// current directory, or, when the environment variable KX_PRINTER names a
// command (such as "lp"), pipes the output to that command. A printer that
// cannot be written throws FileError (57, Device I/O Error). LPT1.PRN may be
// a symbolic link only to a printer port (a character device); a link to
// anything else, or a FIFO, throws FileError 75 naming the file.
#ifndef KX_PLATFORM_PRINTER_H_
#define KX_PLATFORM_PRINTER_H_

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kx {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Ends the current print job (the piped command sees the end of its input).
  virtual void Finish() {}
};

// The printer of a real run: LPT1.PRN in `directory`, or the KX_PRINTER command.
std::unique_ptr<Printer> MakeSystemPrinter(const std::filesystem::path& directory);

// The printer of tests: keeps what was printed; can be told to fail.
class CapturePrinter : public Printer {
 public:
  void Write(std::string_view bytes) override;
  const std::string& output() const { return output_; }
  void set_failing(bool failing) { failing_ = failing; }

 private:
  std::string output_;
  bool failing_ = false;
};

}  // namespace kx

#endif  // KX_PLATFORM_PRINTER_H_
