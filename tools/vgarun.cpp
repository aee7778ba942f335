// vgarun SCRIPT OUTDIR [--png FILE]: runs a VGA scenario script on the
// emulated PC and writes reads.bin, dac.bin and planes.bin into OUTDIR.
#include "tools/lib/scenario_runner.h"

int main(int argc, char** argv) { return scenario::vgarun_main(argc, argv); }
