#include "common/program_arguments.h"
#include "label/kx_label.h"

int main(int argc, char** argv) {
  if (auto status = kx::HandleStandardArguments(argc, argv, {"kx-label", "Prints a labels list file several labels across."})) {
    return *status;
  }
  return kx::RunLineProgramMain(kx::KxLabel);
}
