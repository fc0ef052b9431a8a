#include "common/program_arguments.h"
#include "fix/kx_fix.h"

int main(int argc, char** argv) {
  if (auto status = kx::HandleStandardArguments(
          argc, argv, {"kx-fix", "Repairs a damaged database and rebuilds its index in physical order."})) {
    return *status;
  }
  return kx::RunLineProgramMain(kx::KxFix);
}
