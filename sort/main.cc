/*
 * Passes the command line to RunProgramMain and returns its result as the exit status.
 */
#include "sort/kx_sort.h"

int main(int argc, char** argv) { return kx::RunProgramMain(argc, argv, kx::kKxSortInfo, kx::RunKxSort, kx::KxSortJob); }
