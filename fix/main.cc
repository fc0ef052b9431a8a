/*
 * Hands the command line, KxFix and KxFixJob to RunLineProgramMain and returns its result.
 */
#include "fix/kx_fix.h"

int main(int argc, char** argv) { return kx::RunLineProgramMain(argc, argv, kx::KxFix, kx::KxFixJob); }
