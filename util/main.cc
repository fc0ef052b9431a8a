#include "util/kx_util.h"

int main() { return kx::RunProgramMain(kx::RunKxUtil); }
