#include "export/kx_expor.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv, {"kx-expor", "Writes a database to a mail-merge, cell, DIF or text file."},
                            kx::RunKxExpor);
}
