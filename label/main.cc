/*
 * Gives RunLineProgramMain the program's two entries, KxLabel and KxLabelJob, and returns its
 * result.
 */
#include "label/kx_label.h"

int main(int argc, char** argv) { return kx::RunLineProgramMain(argc, argv, kx::KxLabel, kx::KxLabelJob); }
