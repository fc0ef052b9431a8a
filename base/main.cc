#include "base/kx_base.h"

int main() { return kx::RunProgramMain(kx::RunKxBase); }
