#include "common/program_arguments.h"
#include "import/kx_impor.h"

int main(int argc, char** argv) {
  if (auto status = kx::HandleStandardArguments(
          argc, argv, {"kx-impor", "Fills a defined database from a mail-merge, text or DIF file."})) {
    return *status;
  }
  return kx::RunLineProgramMain(kx::KxImpor);
}
