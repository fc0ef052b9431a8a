#include "print/kx_print.h"

int main() { return kx::RunProgramMain(kx::RunKxPrint); }
