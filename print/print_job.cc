// kx-print's jobs from the command line: a report, labels or a clone of one
// database through a stored report format, with the answers of the
// dialogue given as options. The arguments fill the same request as the
// dialogue, and RunPrint carries it out.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "common/shell/access_code_file.h"
#include "common/shell/chain_context.h"
#include "common/database/database_name.h"
#include "common/shell/job.h"
#include "common/database/open_database.h"
#include "common/database/printer_control.h"
#include "common/database/text_items.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/printing/printer.h"
#include "platform/text/text_charset.h"
#include "print/kx_print.h"
#include "print/print_session.h"
#include "print/record_selection.h"
#include "print/report_format.h"
#include "print/report_output.h"

namespace kx {

// KxPrintJob hands this text to RunJob. The limits it quotes, such as ten criteria and lengths of
// 1 to 65, are enforced separately in Take and MakeRequest, so a changed limit has to be changed
// in both places.
const ProgramInfo kKxPrintInfo{
    .command = "kx-print",
    .summary = "Report formats, reports with totals, labels and clones of a database.",
    .job_forms = "A:CLIENTS --format NAME [CRITERIA] [--subtotal FIELD] [--title TEXT] [--output WHERE]\n"
                 "A:CLIENTS --format NAME [CRITERIA] --labels [--output WHERE]\n"
                 "A:CLIENTS --format NAME [CRITERIA] --clone B:NEW [--length FIELD=N ...]",
    .job_options =
        "  A:CLIENTS          the database to list (drive, colon, name)\n"
        "  --format NAME      the report format NAME.RPT of the database's drive, as the\n"
        "                     dialogue made it\n"
        "  CRITERIA           up to ten: --field NAME --compare OP --value TEXT, joined by\n"
        "                     --and or --or and taken strictly from left to right (none:\n"
        "                     every record). NAME: the first field whose name begins so;\n"
        "                     OP: < = > or <>; TEXT compared exactly (with = or <>,\n"
        "                     \">TEXT\" finds TEXT anywhere in the field)\n"
        "  --subtotal FIELD   subtotals whenever the value of FIELD changes\n"
        "  --title TEXT       the title of a format that has none (option codes such as\n"
        "                     0T may lead it)\n"
        "  --labels           a format with line breaks printed as labels, not a report\n"
        "  --output WHERE     printer (LPT1.PRN, or KX_PRINTER), B:NAME (the list file\n"
        "                     B:NAME.LST on drives A to F) or - (standard output, the\n"
        "                     default)\n"
        "  --clone B:NEW      a new database of the format's items holding the selected\n"
        "                     records (sort it before use)\n"
        "  --length FIELD=N   the clone's FIELD N characters long (1 to 65)\n"
        "  --new-code-file FILE  the access code of a list file or clone whose name ends\n"
        "                     with \"!\": the first line of FILE, which only you may read\n",
};

namespace {

// These ids share the switch in Take with kJobWord, so none of them may take its value.
enum : int {
  kFormat = 2,
  kField,
  kCompare,
  kValue,
  kAnd,
  kOr,
  kSubtotal,
  kTitle,
  kLabels,
  kOutput,
  kClone,
  kLength,
  kNewCodeFile,
};

// The flag marks options that are followed by a value; --and, --or and --labels stand alone. Each
// id here needs its case in Take, whose default refuses the argument.
const std::vector<JobOption> kOptions = {
    {"format", true, kFormat},     {"field", true, kField},       {"compare", true, kCompare},
    {"value", true, kValue},       {"and", false, kAnd},          {"or", false, kOr},
    {"subtotal", true, kSubtotal}, {"title", true, kTitle},       {"labels", false, kLabels},
    {"output", true, kOutput},     {"clone", true, kClone},       {"length", true, kLength},
    {"new-code-file", true, kNewCodeFile},
};

// A criterion as the command line gives it; its field is looked up once
// the database is open.
struct CriterionWords {
  std::string field, compare, value;
  bool has_compare = false, has_value = false;
  // 'A' or 'O' once --and or --or follows. It stays 'E' on the last criterion, because CheckWords
  // refuses a joining word with nothing after it.
  char connector = 'E';
};

// The command line as collected by Take, before any file is opened. The optionals keep an option
// that was not given apart from one given with empty text, which lets Take notice a repeated
// option and lets --title "" count as given.
struct PrintJobWords {
  std::string db;
  std::string format;
  std::vector<CriterionWords> criteria;
  bool joined = false;  // --and or --or waits for the next criterion
  std::optional<std::string> subtotal, title, output, clone, new_code_file;
  bool labels = false;
  std::vector<std::pair<std::string, int>> lengths;  // field, new length
};

// The drive and name of a list file or clone as the dialogue takes them:
// drive A to F, a name of 1 to 8 letters, digits or "!", upper-cased.
std::string OutputName(const std::string& option, const std::string& value) {
  const std::string name = UpperCase(value);
  // The size is tested first so that the drive and the colon can be indexed: "B:" is refused for
  // its length, while "b:sales" passes as "B:SALES". The message quotes the value as it was typed,
  // not upper-cased.
  if (name.size() < 3 || name[0] < 'A' || name[0] > 'F' || name[1] != ':' ||
      !IsValidBaseName(std::string_view(name).substr(2))) {
    throw UsageError(option + " takes a drive A to F, a colon and a name of 1 to 8 letters, digits or \"!\", not '" +
                     value + "'");
  }
  return name;
}

// Receives one argument at a time, in command line order, and throws UsageError at the first that
// does not fit. Order matters only among the criteria: --field starts one, --compare and --value
// complete it in either order, and --and or --or must come before the next --field.
void Take(PrintJobWords& w, int id, const std::string& value) {
  auto once = [&](std::optional<std::string>& slot, const char* option) {
    if (slot) throw UsageError(std::string(option) + " given twice");
    slot = value;
  };
  CriterionWords* last = w.criteria.empty() ? nullptr : &w.criteria.back();
  // True from a --field until it has both its operator and its value. In "--field CITY --compare =
  // --value ROME --and --field NAME" it is true after CITY, false after ROME, so --and is taken,
  // and true again after NAME.
  const bool open = last != nullptr && !(last->has_compare && last->has_value);
  const std::string number = std::to_string(w.criteria.size());
  switch (id) {
    case kJobWord:
      if (!w.db.empty()) throw UsageError("one database at a time: '" + value + "' is one too many");
      w.db = UpperCase(value);
      return;
    case kFormat:
      if (!w.format.empty()) throw UsageError("--format given twice");
      w.format = UpperCase(value);
      // Neither a drive nor an extension is accepted, since LoadFormat adds both.
      if (w.format.empty() || w.format.size() > 8 ||
          w.format.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos) {
        throw UsageError("--format takes a format's name of 1 to 8 letters and digits, not '" + value + "'");
      }
      return;
    case kField:
      if (open) throw UsageError("criterion " + number + " needs --compare and --value before the next --field");
      if (last != nullptr && !w.joined) throw UsageError("criteria are joined by --and or --or");
      if (w.criteria.size() == kMaxCriteria) throw UsageError("at most ten criteria");
      if (value.empty()) throw UsageError("--field takes a field's name or its beginning");
      // Adding to the vector may move its elements, so `last` must not be used after this; the
      // case returns right away.
      w.criteria.push_back(CriterionWords{.field = value});
      // The new criterion uses up the joining word, so the one after it needs a word of its own.
      w.joined = false;
      return;
    case kCompare:
      // Refuses the option before any --field, after a finished criterion, and a second time
      // within the same one. The open test comes first, so `last` is not null when it is read.
      if (!open || last->has_compare) {
        throw UsageError("--compare belongs to a criterion: --field NAME --compare OP --value TEXT");
      }
      if (value != "<" && value != "=" && value != ">" && value != "<>") {
        throw UsageError("--compare takes <, =, > or <>, not '" + value + "'");
      }
      last->compare = value;
      last->has_compare = true;
      return;
    case kValue:
      if (!open || last->has_value) {
        throw UsageError("--value belongs to a criterion: --field NAME --compare OP --value TEXT");
      }
      if (value.empty()) throw UsageError("--value takes a text of at least one character");
      last->value = value;
      last->has_value = true;
      return;
    case kAnd:
    case kOr:
      if (last == nullptr || open || w.joined) {
        throw UsageError(std::string(id == kAnd ? "--and" : "--or") + " joins two criteria");
      }
      // The word is stored with the criterion before it, not with the one it introduces.
      last->connector = id == kAnd ? 'A' : 'O';
      w.joined = true;
      return;
    case kSubtotal:
      once(w.subtotal, "--subtotal");
      if (value.empty()) throw UsageError("--subtotal takes a field's name or its beginning");
      return;
    case kTitle: once(w.title, "--title"); return;
    case kLabels: w.labels = true; return;
    case kOutput: once(w.output, "--output"); return;
    case kClone: once(w.clone, "--clone"); return;
    case kNewCodeFile: once(w.new_code_file, "--new-code-file"); return;
    case kLength: {
      // The last equals sign divides the two, so a field's name may hold one itself: "A=B=12"
      // means field "A=B" and length 12.
      const size_t equals = value.rfind('=');
      const std::string digits = equals == std::string::npos ? "" : value.substr(equals + 1);
      // The tests run from left to right, so stoi sees only one or two digits and cannot throw.
      // "NAME=007" is refused for having three digits, although its value would be in range.
      if (equals == std::string::npos || equals == 0 || digits.empty() || digits.size() > 2 ||
          digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) < 1 ||
          std::stoi(digits) > kMaxFieldLength) {
        throw UsageError("--length takes FIELD=N with N from 1 to 65, not '" + value + "'");
      }
      w.lengths.emplace_back(value.substr(0, equals), std::stoi(digits));
      return;
    }
    default: throw UsageError("argument not understood");
  }
}

// What the command line alone tells wrong: options that do not fit
// together or a criterion left unfinished.
void CheckWords(const PrintJobWords& w) {
  if (w.db.empty()) throw UsageError("which database? (for example A:CLIENTS)");
  if (w.format.empty()) throw UsageError("which report format? (--format NAME)");
  if (!w.criteria.empty()) {
    const CriterionWords& last = w.criteria.back();
    if (!last.has_compare || !last.has_value) {
      throw UsageError("criterion " + std::to_string(w.criteria.size()) + " needs --compare OP and --value TEXT");
    }
    if (w.joined) throw UsageError("--and or --or at the end joins nothing");
  }
  if (w.clone) {
    // When several of these were given, the first in this order is the one named in the message.
    for (const auto& [given, option] : {std::pair{w.output.has_value(), "--output"},
                                        std::pair{w.subtotal.has_value(), "--subtotal"},
                                        std::pair{w.title.has_value(), "--title"}, std::pair{w.labels, "--labels"}}) {
      if (given) throw UsageError(std::string(option) + " does not go with --clone: a clone is a database");
    }
  } else if (!w.lengths.empty()) {
    // Reached only without --clone, where there is no new database to which a length could apply.
    throw UsageError("--length is a clone's: give --clone B:NEW");
  }
  if (w.labels) {
    if (w.subtotal) throw UsageError("--subtotal does not go with --labels: labels have no subtotals");
    if (w.title) throw UsageError("--title does not go with --labels: labels have no title");
  }
  // A list file or clone named with "!" is protected by a code of its own.
  const std::optional<std::string>& named = w.clone ? w.clone : w.output;
  // Stays empty for standard output and the printer, which have no name to protect. Calling
  // OutputName here also refuses a malformed name before the database is opened; MakeRequest calls
  // it again to fill the request.
  const std::string target = named && *named != "-" && *named != "printer"
                                 ? OutputName(w.clone ? "--clone" : "--output", *named)
                                 : "";
  // A plain comparison will do because both names have been upper-cased, "a:clients" matching
  // "A:CLIENTS".
  if (w.clone && target == w.db) throw UsageError(w.db + " is the database listed: its clone needs another name");
  const bool protected_output = !target.empty() && target.back() == '!';
  if (protected_output && !w.new_code_file) {
    throw UsageError(target + " ends with \"!\": give its access code with --new-code-file FILE");
  }
  if (!protected_output && w.new_code_file) {
    throw UsageError("--new-code-file is for a list file or clone whose name ends with \"!\"");
  }
}

// A text of the command line in code page 437, as the keyboard would have
// typed it: codes 32 to 254 only.
std::string TypedText(const std::string& option, const std::string& value, TextCharset charset) {
  // Text in which the decoder had to replace a character is refused rather than used in altered
  // form, as a search value or title would no longer be what was typed. A tab, code 9, is refused
  // by the range test.
  TextDecoder decoder(charset);
  const std::string text = decoder.Decode(value);
  const bool typable = std::all_of(text.begin(), text.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 254;
  });
  if (decoder.replaced() > 0 || !typable) {
    throw UsageError(option + " '" + value + "' holds a character that cannot be typed at the keyboard");
  }
  return text;
}

// Looks up field names given on the command line. It keeps a reference to the database, which must
// outlive it.
class FieldFinder {
 public:
  FieldFinder(const OpenedDatabase& db, TextCharset charset) : db_(db), charset_(charset) {}

  // The field the dialogue's rule finds: the first whose name begins so.
  int Find(const std::string& option, const std::string& name) const {
    // The name is decoded first, as the layout's names are in code page 437. The result counts
    // from 0, and a miss throws, so callers can use the index without testing it.
    const int f = FindField(db_.layout.fields, TypedText(option, name, charset_));
    if (f >= 0) return f;
    std::string names;
    for (const FieldDef& field : db_.layout.fields) names += (names.empty() ? "" : ", ") + field.name;
    // The names are joined in code page 437 and converted for the message in one go.
    throw JobFailure(kJobFailed, option + " " + name + ": " + db_.db +
                                     " has no field whose name begins so; its fields: " + EncodeText(names, charset_));
  }

 private:
  const OpenedDatabase& db_;
  TextCharset charset_;
};

// The stored format, measured for the database's fields.
ReportFormat LoadFormat(const Drives& drives, const OpenedDatabase& db, const std::string& name) {
  // The format is looked for on the drive of the database: "A:CLIENTS" with SALES gives
  // "A:SALES.RPT".
  const std::string file = db.db.substr(0, 2) + name + ".RPT";
  std::string bytes;
  try {
    bytes = drives.ReadFile(file, kMaxFormatFileBytes);
  } catch (const FileError& e) {
    // A missing format gets a message of its own that says where formats are made; other errors
    // keep the usual text for the file.
    if (e.number() == err::kFileNotFound) {
      throw JobFailure(kJobFailed, "there is no report format " + file +
                                       " (formats are made in kx-print's dialogue, LIS in kx-base)");
    }
    throw JobFailure(kJobFailed, FileErrorText(e, file));
  }
  ReportFormat format = ParseFormatFile(bytes);
  // The items refer to fields by number, so they are checked against this database's field count
  // before the format is measured with its fields.
  if (std::optional<std::string> problem = FormatProblem(format, db.layout.field_count())) {
    throw JobFailure(kJobFailed, file + " cannot be used with " + db.db + ": it " + *problem + ".");
  }
  MeasureFormat(format, db.layout.fields);
  return format;
}

// Reads the code file and returns the key made from it; the code itself is wiped as soon as the
// key exists. An empty code is refused because it would protect nothing.
ScrambleKey NewKey(const std::string& path, const std::string& name, TextCharset charset) {
  std::string code;
  try {
    code = ReadAccessCodeFile(path, charset);
  } catch (const AccessCodeFileError& e) {
    throw JobFailure(kJobFailed, e.what());
  }
  if (code.empty()) {
    throw JobFailure(kJobFailed, path + " holds an empty code; " + name + " needs a code to protect it");
  }
  const ScrambleKey key = DeriveKey(code);
  WipeString(code);
  return key;
}

// The request the words make for the open database and its format.
PrintRequest MakeRequest(const PrintJobWords& w, const OpenedDatabase& db, ReportFormat format,
                         TextCharset charset) {
  // Joins the checked words to the open database, turning names into field numbers. The format is
  // this function's own copy: it is adjusted along the way and moved into the request at the end.
  // Nothing is written here, so any failure leaves the disks as they were.
  const FieldFinder fields(db, charset);
  PrintRequest r;
  const std::string file = db.db.substr(0, 2) + w.format + ".RPT";
  // At this point label_mode still tells whether the stored format has a line break; further down
  // it is overwritten with the choice made for this run.
  if (w.labels && !format.label_mode) {
    throw JobFailure(kJobFailed, file + " has no line break: it prints as a report, not as labels");
  }
  if (w.title && !format.title.empty()) {
    throw JobFailure(kJobFailed, file + " has its own title, " + EncodeText(format.title, charset) +
                                     "; --title is for a format without one");
  }
  // The dialogue asks a report without a title for one; --title is the
  // answer, and none is an empty answer (which, as there, clears the
  // format's option codes).
  if (!w.clone && !w.labels && format.title.empty()) {
    const std::string title = w.title ? TypedText("--title", *w.title, charset) : "";
    // Measured after decoding, so characters are counted and not the bytes of the command line: an
    // "é" in UTF-8 is two bytes but counts once.
    if (static_cast<int>(title.size()) > kMaxTitleLength) throw UsageError("--title takes at most 39 characters");
    SetTitle(format, title);
  }

  if (w.clone) {
    r.kind = PrintKind::kClone;
    r.output = OutputKind::kDisk;
    r.output_name = OutputName("--clone", *w.clone);
    if (std::optional<std::string> problem = CloneProblem(format, db.layout.fields)) {
      throw JobFailure(kJobFailed, file + " makes no clone: " + *problem);
    }
    // As in the dialogue, the clone starts with the present length of every field, and --length
    // replaces single entries.
    for (const FieldDef& f : db.layout.fields) r.new_lengths.push_back(f.length);
    for (const auto& [name, length] : w.lengths) {
      // Applied in the order given, so the last one wins when two names lead to the same field, as
      // "NA=20" and "NAME=30" may.
      r.new_lengths[static_cast<size_t>(fields.Find("--length", name))] = length;
    }
  } else {
    r.kind = w.labels ? PrintKind::kLabels : PrintKind::kReport;
    const std::string output = w.output.value_or("-");
    if (output == "-") {
      r.output = OutputKind::kStandardOutput;
    } else if (output == "printer") {
      r.output = OutputKind::kPrinter;
    } else {
      r.output = OutputKind::kDisk;
      r.output_name = OutputName("--output", output);
    }
  }
  // A format with line breaks prints as a report unless --labels was given, so the stored mode
  // gives way to the chosen kind.
  format.label_mode = r.kind == PrintKind::kLabels;
  // The subtotal field counts from 1, with 0 for none, so the index is raised by one. The criteria
  // below keep the index from 0.
  if (w.subtotal) r.subtotal_field = fields.Find("--subtotal", *w.subtotal) + 1;

  if (!w.criteria.empty()) {
    r.selection.all = false;
    for (const CriterionWords& c : w.criteria) {
      SelectionCriterion criterion;
      criterion.field = fields.Find("--field", c.field);
      // Take lets only four operators through, so whatever is left here is "<>".
      criterion.op = c.compare == "<"   ? CompareOp::kLess
                     : c.compare == "=" ? CompareOp::kEqual
                     : c.compare == ">" ? CompareOp::kGreater
                                        : CompareOp::kNotEqual;
      criterion.value = TypedText("--value", c.value, charset);
      const FieldDef& field = db.layout.fields[static_cast<size_t>(criterion.field)];
      // The decoded value is measured, in the same one-byte characters as the field's length.
      if (static_cast<int>(criterion.value.size()) > field.length) {
        throw JobFailure(kJobFailed, "--value '" + c.value + "' is longer than the field " +
                                         EncodeText(field.name, charset) + " (" + std::to_string(field.length) +
                                         " characters)");
      }
      criterion.connector = c.connector;
      r.selection.criteria.push_back(criterion);
    }
  }

  // Done once output_name is set, since the message about an empty code names the output.
  // CheckWords has made sure that a code file comes only with a name ending in "!".
  if (w.new_code_file) r.new_key = NewKey(*w.new_code_file, r.output_name, charset);
  // The move must follow the last use of the format, as it leaves the local copy without its
  // contents.
  r.format = std::move(format);
  return r;
}

// Only exactly 1 takes the singular, so nothing printed reads "0 pages".
std::string Plural(long n, const char* one, const char* many) {
  return GroupedCount(n) + " " + (n == 1 ? one : many);
}

// "B:SALES.LST: 12 pages, 240 of 9,998 records"
std::string Summary(const PrintRequest& r, const ReportOutput& o) {
  // The noun follows the number examined, not the number printed: "1 of 240 records", but "1 of 1
  // record".
  const std::string of = GroupedCount(o.printed) + " of " + Plural(o.examined, "record", "records");
  if (r.kind == PrintKind::kClone) return r.output_name + ": " + of + " cloned; sort it before use";
  std::string where = "standard output";
  if (r.output == OutputKind::kPrinter) where = "printer";
  if (r.output == OutputKind::kDisk) where = FileSpec(r.output_name, kListExt);
  if (r.kind == PrintKind::kLabels) {
    return where + ": " + Plural(o.printed, "label", "labels") + " of " + Plural(o.examined, "record", "records");
  }
  return where + ": " + Plural(o.pages, "page", "pages") + ", " + of;
}

// Carries one job from its arguments to its summary. The words are taken and checked, then the
// database and format are read, the request made, a clone's name claimed, a session built and
// RunPrint called. A step that fails throws, so the later ones, and the summary, do not happen.
int RunPrintJob(JobRun& job) {
  PrintJobWords words;
  // A status from Parse means the run is already settled, and it is returned before any database
  // is opened.
  if (auto status = job.Parse(kOptions, [&](int id, const std::string& value) { Take(words, id, value); })) {
    return *status;
  }
  CheckWords(words);

  const OpenedDatabase db = job.Open(words.db, LockMode::kShared);
  Platform& platform = job.platform();
  const TextCharset charset = platform.text_charset;
  PrintRequest request = MakeRequest(words, db, LoadFormat(platform.drives, db, words.format), charset);
  if (request.kind == PrintKind::kClone) {
    // A clone replaces whatever database had its name.
    const OpenedDatabase claim = ClaimDatabase(platform.drives, platform.locks, request.output_name);
    if (!claim.ok()) JobRun::Refuse(claim);
  }

  // The session a hand-over would have started, from the header read.
  ChainContext context;
  context.database = db.db;
  context.record_length = static_cast<int16_t>(db.layout.record_length);
  context.entry_size = static_cast<int16_t>(db.layout.entry_size);
  context.field_count = static_cast<int16_t>(db.layout.field_count());
  // The context's names and lengths are filled from index 1, the layout's fields from 0, hence the
  // shift: the first field goes from layout entry 0 to context entry 1.
  for (int i = 1; i <= db.layout.field_count(); ++i) {
    const FieldDef& field = db.layout.fields[static_cast<size_t>(i - 1)];
    context.field_names[static_cast<size_t>(i)] = field.name;
    context.field_lengths[static_cast<size_t>(i)] = static_cast<int16_t>(field.length);
  }
  PrintSession s(platform, context);
  // What the context does not carry is set by hand, so the session is complete before LoadIndex
  // and RunPrint work with it.
  s.unattended = true;
  s.standard_output = job.out();
  s.printer = ReadPrinterControl(platform.drives, /*bytes_checked=*/true);
  s.layout = db.layout;
  s.key = db.key;
  s.LoadIndex(/*count_records=*/true);

  ReportOutput output;
  try {
    RunPrint(s, request, output);
  } catch (const CloneNotMade& e) {
    throw JobFailure(kJobFailed, request.output_name + ": " + e.why + "; no clone was made");
  } catch (const FileError& e) {
    // A list file or clone being written is gone with its output; what
    // went to standard output or a line printer stays.
    const bool clone = request.kind == PrintKind::kClone;
    std::string where = "standard output";
    if (request.output == OutputKind::kPrinter) where = "the printer";
    if (request.output == OutputKind::kDisk) where = FileSpec(request.output_name, clone ? kDataExt : kListExt);
    // A printer that refused the job says why in words of its own.
    std::string message = dynamic_cast<const PrintJobRefused*>(&e) != nullptr ? e.what() : FileErrorText(e, where);
    // Only a disk output can promise that nothing remains. For the printer and standard output the
    // message stops short of saying so.
    if (request.output == OutputKind::kDisk) message += clone ? "; no clone was made" : "; nothing was written";
    throw JobFailure(kJobFailed, message);
  }
  // Reached only when RunPrint has returned, so the counts are final. A delivery note, when there
  // is one, follows as a summary of its own.
  job.Summary(Summary(request, output));
  if (!output.delivery_note.empty()) job.Summary(output.delivery_note);
  return kJobDone;
}

}  // namespace

// The entry point for a job: RunJob is given the program's description and the arguments, with
// RunPrintJob as the work to do.
int KxPrintJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxPrintInfo, argc, argv, RunPrintJob);
}

}  // namespace kx
