/*
 * Writes a report in one walk over the selected records, each of which goes through Detail: it
 * closes the group when the subtotal field changes, writes the record's block and begins a page
 * once the line counter has passed the limit. The counter holds the number of the next line on the
 * page; whatever ends a line must advance it, since page breaks and the filling of a page are
 * worked out from it. The sums live in the output's totals, which are passed to WriteDetail and
 * read back for the subtotal and total blocks. Where printed output fills up a page with empty
 * lines, the screen pauses instead.
 */
#include "print/report_engine.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/database/numeric_value.h"
#include "common/shell/screen.h"
#include "print/record_walk.h"
#include "print/report_layout.h"
#include "print/total_line.h"

namespace kx {

namespace {

// One report written over the selected records.
class ReportWriter {
 public:
  // The output must be open already, as o.out is dereferenced here. The date is taken once, so a
  // report running past midnight shows the same date on every page.
  ReportWriter(PrintSession& s, const PrintRequest& request, ReportOutput& o)
      : s_(s), request_(request), format_(request.format), o_(o), out_(*o.out), fields_(s.fields()) {
    const DateTime now = s.platform.clock.Now();
    char date[16];
    // The remainders hold each number to its width, so the ten characters and the terminator fit
    // the buffer.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
    date_ = date;
  }

  void Write();

 private:
  // Printer, list file and standard output have pages; the screen pauses.
  bool paged() const { return request_.output != OutputKind::kScreen; }

  // A line ended by the report itself.
  void Line() {
    out_.EndLine();
    ++counter_;
  }
  // Lines written by the layout (detail blocks, headings) all count.
  void Counted(const std::function<void()>& write) {
    // A block may end any number of lines, so the difference is counted: from 40 to 42 ended lines
    // moves the counter by 2.
    const long before = out_.lines_ended();
    write();
    counter_ += static_cast<int>(out_.lines_ended() - before);
  }
  void Detail(const std::vector<std::string>& values, int position);
  void BeginPage();
  void FillPage() {
    EndPage(s_, format_, o_, counter_);
    counter_ = 1;
  }
  void WriteSubtotals();
  void WriteTotals();
  // The name and sum of every computed column and numeric field item, in
  // format order.
  void ForEachSum(const std::function<void(const std::string& name, double& total, double& subtotal)>& visit);

  PrintSession& s_;
  const PrintRequest& request_;
  const ReportFormat& format_;
  ReportOutput& o_;
  LineOutput& out_;
  const std::vector<FieldDef>& fields_;
  std::string date_;
  int counter_ = 1;
  std::string group_;  // the subtotal field's value of the current group
  int in_group_ = 0;
};

void ReportWriter::Write() {
  BeginRun(s_, o_);
  BeginPage();
  const bool whole = WalkSelectedRecords(
      s_, request_, o_, [this](const std::vector<std::string>& values, int position) { Detail(values, position); });
  // After Escape neither subtotals nor totals are written, and the page is not filled.
  if (!whole) return;
  if (paged()) Line();
  // Detail writes a group's subtotals only when the next group begins, so the last group is still
  // open here.
  if (request_.subtotal_field >= 1) WriteSubtotals();
  if (format_.options.no_totals) {
    if (paged()) FillPage();
    return;
  }
  if (!paged()) PauseRun(s_, "End of detail list.");
  WriteTotals();
  if (paged()) FillPage();
}

void ReportWriter::Detail(const std::vector<std::string>& values, int position) {
  const int sf = request_.subtotal_field;
  if (sf >= 1 && static_cast<size_t>(sf) <= values.size()) {
    const std::string& value = values[static_cast<size_t>(sf - 1)];
    // An empty group_ means no record has been seen yet; taking over the value keeps a subtotal
    // block from appearing ahead of the first record.
    if (group_.empty()) group_ = value;
    // This must come before the record is counted and written, or its amounts would fall into the
    // group before. For EAST, EAST, WEST the third record first closes a group of 2.
    if (value != group_) WriteSubtotals();
    ++in_group_;
    group_ = value;
  }
  // Called even when no detail is wanted, because nothing else in this class adds to the totals.
  Counted([&] { WriteDetail(format_, fields_, values, position, o_.totals, out_); });
  if (format_.options.no_detail) return;
  out_.EndRecordLine();
  ++counter_;
  if (counter_ > o_.lines_per_page) BeginPage();
}

void ReportWriter::BeginPage() {
  const int width = format_.report_width;
  const int page_column = std::max(width - 7, 22);
  // Width 80 and a title of 13 give 33.5, rounded to 34 blanks. The size is cast to int so that a
  // title wider than the report gives a negative number, raised to 1, and not a huge unsigned one.
  const int title_column =
      std::max(static_cast<int>(RoundHalfAway((width - static_cast<int>(format_.title.size())) / 2.0)), 1);

  // BeginRun sets the page to 1, so the first call finds no earlier page to close.
  if (o_.page >= 2) {
    if (paged()) {
      FillPage();
    } else {
      PauseRun(s_, "");
      ClearScreen(s_.console);
    }
  }
  if (format_.options.headings == HeadingMode::kNone) {
    counter_ = 1;
    // No page number is printed in this mode; 2 only tells the next call that there is a page to
    // close.
    o_.page = 2;
    return;
  }
  ShowRunScreen(s_);
  if (paged()) {
    out_.Write(std::string(static_cast<size_t>(title_column), ' ') + format_.title);
    out_.EndLine();
    out_.Write(date_ + " AT " + o_.start_time);
    out_.Write(std::string(static_cast<size_t>(std::max(page_column - 1 - out_.line_length(), 0)), ' '));
    out_.Write("Page" + InlineNumber(o_.page));
    out_.EndLine();
    out_.EndLine();
  }
  ++o_.page;
  counter_ = 4;
  if (!paged()) s_.console.Locate(kScreenRows - 1, 1);
  Counted([&] { WriteHeadings(format_, fields_, out_); });
}

void ReportWriter::ForEachSum(const std::function<void(const std::string&, double&, double&)>& visit) {
  ReportTotals& t = o_.totals;
  for (const FormatItem& item : format_.items) {
    if (item.kind == ItemKind::kComputed) {
      const size_t k = static_cast<size_t>(item.computed_index);
      // Slots are counted from 1. An index still at 0, as before MeasureFormat has run, is
      // skipped.
      if (!item.computed.has_expression || k < 1 || k >= t.computed_total.size()) continue;
      visit(item.computed.name, t.computed_total[k], t.computed_subtotal[k]);
    } else if (item.kind == ItemKind::kField) {
      const size_t f = static_cast<size_t>(item.number);
      if (f < 1 || f > fields_.size() || !IsNumericField(fields_[f - 1].name)) continue;
      visit(fields_[f - 1].name, t.field_total[f], t.field_subtotal[f]);
    }
  }
}

void ReportWriter::WriteSubtotals() {
  out_.Write("..Subtotals for" + NumberText(in_group_) + " records..");
  Line();
  in_group_ = 0;
  ForEachSum([&](const std::string& name, double&, double& subtotal) {
    if (counter_ > o_.lines_per_page) BeginPage();
    out_.Write(TotalLine(name, subtotal));
    Line();
  });
  // Cleared after the whole block, so that a field listed twice shows its
  // subtotal twice, as the totals do.
  ForEachSum([](const std::string&, double&, double& subtotal) { subtotal = 0; });
  out_.EndRecordLine();
  ++counter_;
}

void ReportWriter::WriteTotals() {
  out_.Write(std::string(23, ' ') + "TOTAL");
  Line();
  out_.Write(std::string(28, '-'));
  Line();
  ForEachSum([&](const std::string& name, double& total, double&) {
    // FillPage and not BeginPage: totals that run over go on without title or headings.
    if (counter_ > o_.lines_per_page && paged()) FillPage();
    out_.Write(TotalLine(name, total));
    Line();
  });
  out_.Write("Printed" + InlineNumber(o_.printed) + "of the" + InlineNumber(o_.examined) + "records.");
  Line();
}

}  // namespace

void WriteReport(PrintSession& s, const PrintRequest& request, ReportOutput& output) {
  ReportWriter(s, request, output).Write();
}

}  // namespace kx
