// The line output of a report run: every piece of text of the run goes
// through it to the output device, and every line ends with a carriage
// return and a line feed.
//
// A device that refuses a write (printer off or out of paper, disk full)
// gets "Make output device ready, then" on row 24 and "press [Enter]" on the
// prompt line; once the user has pressed Enter the same bytes are written
// again, as often as needed, so each line reaches the device exactly once.
// Escape there abandons the output instead (a list file or clone is
// removed, the print job dropped) and throws EscapePressed, so that the run
// ends as at any other Escape. The end of a print job is retried the same
// way. A run that nobody attends (a job from the command line) has nobody
// to ask: the output is abandoned the same way and the device's FileError
// thrown.
//
// Scrambled output (a list file whose name ends with "!"): each line is
// scrambled whole, without its line end, at the current scrambling line
// number. That number starts at 0 and is increased by EndRecordLine before
// its line is written; a line ended by EndLine keeps the current number.
#ifndef KX_PRINT_LINE_OUTPUT_H_
#define KX_PRINT_LINE_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/database/scrambler.h"
#include "platform/terminal/console.h"
#include "print/output_device.h"
#include "print/report_layout.h"

namespace kx {

// Opens a device, asking the user to turn the printer on until it opens.
// Escape there throws EscapePressed. Unattended, the device's FileError is
// thrown at once.
void OpenDevice(OutputDevice& device, Console& console, bool unattended = false);

class LineOutput : public LineSink {
 public:
  // `batch_bytes`: ended lines are collected up to this many bytes before
  // they are written (0: every piece at once, as the screen shows it; 1:
  // every line as it ends; a disk file is written in larger batches).
  LineOutput(OutputDevice& device, Console& console, size_t batch_bytes = 0);

  void ScrambleWith(const ScrambleKey& key) { key_ = key; }
  // Nobody to ask when the device is not ready (see above).
  void set_unattended(bool unattended) { unattended_ = unattended; }
  // What ends a line: CR LF, or for the records of a clone's data file a
  // carriage return alone.
  void set_line_end(std::string_view bytes) { line_end_ = bytes; }
  int scramble_line() const { return scramble_line_; }

  // The run's "end the line" step, which closes a record's detail block.
  // Every other line end is LineSink::EndLine.
  void EndRecordLine();
  // Line ends so far, however they were written.
  long lines_ended() const { return lines_ended_; }

  // Writes what has been collected (ended lines and, unscrambled, the
  // pieces of the open line).
  void Flush();
  // Flushes and closes the device. After the output was abandoned it does
  // nothing.
  void Close();
  // Printer only: flushes and ends the print job; the next piece begins a
  // new one.
  void EndPrintJob();
  bool abandoned() const { return abandoned_; }

 protected:
  void PutPiece(std::string_view piece) override;
  void PutLineEnd() override;

 private:
  void Put(std::string_view bytes);
  // Runs `step` until the device takes it or the user gives up on it.
  template <typename Step>
  void UntilReady(Step step);

  OutputDevice& device_;
  Console& console_;
  size_t batch_bytes_;
  ScrambleKey key_;
  int scramble_line_ = 0;
  long lines_ended_ = 0;
  bool abandoned_ = false;
  bool unattended_ = false;
  std::string line_end_ = "\r\n";
  std::string line_;     // the open line
  std::string pending_;  // ended lines not yet written
};

}  // namespace kx

#endif  // KX_PRINT_LINE_OUTPUT_H_
