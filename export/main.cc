/*
 * Starts the export, either as a dialogue or as a command-line job.
 */
#include "export/kx_expor.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv, kx::kKxExporInfo, kx::RunKxExpor, kx::KxExporJob);
}
