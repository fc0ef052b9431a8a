#include "export/kx_expor.h"

int main() { return kx::RunProgramMain(kx::RunKxExpor); }
