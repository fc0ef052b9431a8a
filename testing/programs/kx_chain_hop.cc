// Run by tests on a pseudo-terminal: a program on the real terminal that
// draws a line and hands over at once to the program named by its first
// argument, passing a context that holds an access code.
#include <string>

#include "common/shell/program.h"
#include "common/shell/screen.h"

int main(int argc, char** argv) {
  const std::string target = argc > 1 ? argv[1] : "";
  return kx::RunProgramMain([&](kx::Platform& platform, kx::ChainContext& context) {
    kx::WriteAt(platform.console, 12, 20, "Transferring to " + target + "...");
    context.database = "A:HOP!";
    context.access_code = "hop secret";
    return kx::ProgramExit{.target = target};
  });
}
