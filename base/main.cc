/*
 * Hands RunKxBase to RunProgramMain together with the program's name and description, and returns
 * its result as exit status.
 */
#include "base/kx_base.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv,
                            {"kx-base", "The main program of the KX database system: choose or define a database,\n"
                                        "then add, find, show, change, delete and list its records."},
                            kx::RunKxBase);
}
