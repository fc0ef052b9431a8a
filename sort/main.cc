#include "sort/kx_sort.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv,
                            {"kx-sort", "Sorts the open database of the KX system on up to ten fields and\n"
                                        "rewrites its index; reached from kx-base (SOR) or kx-print."},
                            kx::RunKxSort);
}
