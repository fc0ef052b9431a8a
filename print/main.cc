#include "print/kx_print.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv,
                            {"kx-print", "Report formats, reports with totals, labels and clones of the open database."},
                            kx::RunKxPrint);
}
