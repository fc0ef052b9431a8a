#include "fix/kx_fix.h"

int main() { return kx::RunLineProgramMain(kx::KxFix); }
