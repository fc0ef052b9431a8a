#include "common/shell/program_arguments.h"

#include <getopt.h>

#include <string>

#ifndef KX_VERSION_TEXT
#error "KX_VERSION_TEXT comes from the build (the project's version)"
#endif

namespace kx {

std::string_view SystemVersion() { return KX_VERSION_TEXT; }

namespace {

void PrintUsageLine(std::FILE* f, const std::string& command) {
  std::fprintf(f, "Usage: %s [-h | --help | -V | --version]\n", command.c_str());
}

void PrintVersion(std::FILE* f, const std::string& command) {
  std::fprintf(f, "%s (KX) %.*s\n", command.c_str(), static_cast<int>(SystemVersion().size()),
               SystemVersion().data());
}

void PrintJobHelp(std::FILE* f, const ProgramInfo& info) {
  const std::string command(info.command);
  PrintUsageLines(f, info);
  std::fprintf(f,
               "%.*s\n"
               "\n"
               "Started with no argument it asks for everything on the screen. Given a job, it\n"
               "does it with no terminal, asks nothing and ends with an exit status: 0 done,\n"
               "1 failed (one line on standard error says why), 2 usage, 3 a database in use.\n"
               "\n"
               "Options of its jobs:\n"
               "%.*s\n"
               "Options of every job:\n"
               "  --data DIR         the data folder, drives A to H its folders A to H\n"
               "                     (default: the current directory)\n"
               "  --code-file FILE   the access code of a protected database (a name ending\n"
               "                     with \"!\"): the first line of FILE, which only you may read\n"
               "  --code-fd N        the same, read from the open file descriptor N\n"
               "  --wait SECONDS     wait that long for a database another program is using\n"
               "                     (default 0)\n"
               "  -q, --quiet        no summary line on standard error\n"
               "  -h, --help         this help;  -V, --version  the version\n"
               "\n"
               "See %s(1) and kx(7).\n",
               static_cast<int>(info.summary.size()), info.summary.data(), static_cast<int>(info.job_options.size()),
               info.job_options.data(), command.c_str());
}

// A whole number of at most `largest`, written in decimal digits only.
int WholeNumber(const std::string& option, const std::string& value, int largest) {
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("--" + option + " takes a whole number, not '" + value + "'");
  }
  const int n = std::stoi(value);
  if (n > largest) throw UsageError("--" + option + " takes at most " + std::to_string(largest));
  return n;
}

}  // namespace

void PrintUsageLines(std::FILE* f, const ProgramInfo& info) {
  const std::string command(info.command);
  PrintUsageLine(f, command);
  std::string_view forms = info.job_forms;
  while (!forms.empty()) {
    const size_t end = forms.find('\n');
    const std::string_view form = forms.substr(0, end);
    if (!form.empty()) {
      std::fprintf(f, "       %s %.*s\n", command.c_str(), static_cast<int>(form.size()), form.data());
    }
    if (end == std::string_view::npos) break;
    forms.remove_prefix(end + 1);
  }
}

std::optional<int> ParseJobArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                     const std::vector<JobOption>& own, JobSettings& settings,
                                     const std::function<void(int id, const std::string& value)>& take,
                                     std::FILE* out) {
  enum : int { kData = 1000, kCodeFile, kCodeFd, kWait, kQuiet, kHelp, kVersion };
  std::vector<option> options = {
      {"data", required_argument, nullptr, kData},       {"code-file", required_argument, nullptr, kCodeFile},
      {"code-fd", required_argument, nullptr, kCodeFd},  {"wait", required_argument, nullptr, kWait},
      {"quiet", no_argument, nullptr, kQuiet},           {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
  };
  for (const JobOption& o : own) {
    options.push_back(option{o.name, o.takes_value ? required_argument : no_argument, nullptr, o.id});
  }
  options.push_back(option{nullptr, 0, nullptr, 0});

  // "-": every word comes back in its place (as option 1), so options and
  // words are taken in the order given; ":" first reports a missing value
  // apart from an unknown option. argv is only read, whatever the signature.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int result = ::getopt_long(argc, const_cast<char* const*>(argv), "-:qhV", options.data(), nullptr);
    if (result == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    const std::string shown = previous < argc && argv[previous] != nullptr ? argv[previous] : "";
    switch (result) {
      case kData: settings.data = value; break;
      case kCodeFile: settings.code_file = value; break;
      case kCodeFd: settings.code_fd = WholeNumber("code-fd", value, 1 << 20); break;
      case kWait: settings.wait_seconds = WholeNumber("wait", value, 24 * 60 * 60); break;
      case 'q':
      case kQuiet: settings.quiet = true; break;
      case 'h':
      case kHelp: PrintJobHelp(out, info); return 0;
      case 'V':
      case kVersion: PrintVersion(out, std::string(info.command)); return 0;
      case ':': throw UsageError(shown + " needs a value");
      case '?': throw UsageError("argument not understood: '" + shown + "'");
      default: take(result, value); break;
    }
  }
  // After "--" every argument is a word.
  for (int i = optind; i < argc; ++i) take(kJobWord, argv[i] != nullptr ? argv[i] : "");
  return std::nullopt;
}

std::optional<int> HandleStandardArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                           std::FILE* out, std::FILE* err) {
  const std::string command(info.command);
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // "+": stop at the first word that is not an option, so the arguments are
  // taken in order and argv is never reordered (it is only read, despite
  // getopt_long's signature). optind = 0 starts the scan afresh, as a second
  // call from a test needs. The complaints are our own (opterr = 0).
  optind = 0;
  opterr = 0;
  int index = 1;  // the argument the next result comes from
  int result = -1;
  if (argc > 1) {
    result = ::getopt_long(argc, const_cast<char* const*>(argv), "+hV", kOptions, nullptr);
  }
  switch (result) {
    case 'h':
      PrintUsageLine(out, command);
      std::fprintf(out,
                   "%.*s\n"
                   "\n"
                   "Start it in the data folder: drives A to H are its folders A to H.\n"
                   "It asks for everything on the screen and reads no other arguments.\n"
                   "See %s(1) and kx(7).\n",
                   static_cast<int>(info.summary.size()), info.summary.data(), command.c_str());
      return 0;
    case 'V':
      PrintVersion(out, command);
      return 0;
    case -1:
      // No option: the program runs unless a plain word (or one after "--")
      // follows.
      if (argc <= 1 || optind >= argc) return std::nullopt;
      index = optind;
      break;
    default:
      // An unknown option, or an option given a value it does not take.
      break;
  }
  const std::string shown(argv[index] ? argv[index] : "");
  std::fprintf(err, "%s: argument not understood: '%s'\n", command.c_str(), shown.c_str());
  PrintUsageLine(err, command);
  std::fprintf(err, "Try '%s --help'.\n", command.c_str());
  return 2;
}

}  // namespace kx
