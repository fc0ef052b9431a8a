#include "common/program_arguments.h"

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

}  // namespace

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
      std::fprintf(out, "%s (KX) %.*s\n", command.c_str(), static_cast<int>(SystemVersion().size()),
                   SystemVersion().data());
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
