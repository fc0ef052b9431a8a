#include "common/program_arguments.h"

#include <string>

#ifndef KX_VERSION_TEXT
#error "KX_VERSION_TEXT comes from the build (the project's version)"
#endif

namespace kx {

std::string_view SystemVersion() { return KX_VERSION_TEXT; }

std::optional<int> HandleStandardArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                           std::FILE* out, std::FILE* err) {
  const std::string command(info.command);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == "--help") {
      std::fprintf(out,
                   "Usage: %s [--help | --version]\n"
                   "%.*s\n"
                   "\n"
                   "Start it in the data folder: drives A to H are its folders A to H.\n"
                   "It asks for everything on the screen and reads no other arguments.\n"
                   "See %s(1) and kx(7).\n",
                   command.c_str(), static_cast<int>(info.summary.size()), info.summary.data(), command.c_str());
      return 0;
    }
    if (arg == "--version") {
      std::fprintf(out, "%s (KX) %.*s\n", command.c_str(), static_cast<int>(SystemVersion().size()),
                   SystemVersion().data());
      return 0;
    }
    const std::string shown(arg);
    std::fprintf(err, "%s: argument not understood: '%s'\nTry '%s --help'.\n", command.c_str(), shown.c_str(),
                 command.c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace kx
