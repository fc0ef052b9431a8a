/*
 * Starts the import through RunLineProgramMain, with questions or from command-line arguments.
 */
#include "import/kx_impor.h"

int main(int argc, char** argv) { return kx::RunLineProgramMain(argc, argv, kx::KxImpor, kx::KxImporJob); }
