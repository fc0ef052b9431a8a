#include "sort/kx_sort.h"

int main() { return kx::RunProgramMain(kx::RunKxSort); }
