/*
 * Passes the command line to RunProgramMain and returns its result.
 */
#include "print/kx_print.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv, kx::kKxPrintInfo, kx::RunKxPrint, kx::KxPrintJob);
}
