#include "label/kx_label.h"

int main() { return kx::RunLineProgramMain(kx::KxLabel); }
