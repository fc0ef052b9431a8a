/*
 * Starts the utilities program, with its screens or as a job.
 */
#include "util/kx_util.h"

int main(int argc, char** argv) { return kx::RunProgramMain(argc, argv, kx::kKxUtilInfo, kx::RunKxUtil, kx::KxUtilJob); }
