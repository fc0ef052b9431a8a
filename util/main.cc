#include "util/kx_util.h"

int main(int argc, char** argv) {
  return kx::RunProgramMain(argc, argv, {"kx-util", "Copies, renames, deletes and merges databases."},
                            kx::RunKxUtil);
}
