#include "import/kx_impor.h"

int main() { return kx::RunLineProgramMain(kx::KxImpor); }
