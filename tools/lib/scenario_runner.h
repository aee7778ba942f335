#pragma once
// Runs a VGA scenario script on a freshly booted emulated PC, the way a
// real-mode program with interrupts disabled would, and collects what it
// leaves behind: the recorded reads, the DAC and the four planes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga/frame.h"
#include "tools/lib/vgascript.h"

namespace scenario {

struct Results {
  std::vector<uint8_t> reads;             // every inb and rb, in order
  std::array<uint8_t, 768> dac{};         // 256 entries of red, green, blue
  std::vector<uint8_t> planes;            // 4 x 65536 bytes, plane 0 first
  // What the monitor shows once the script's writes have taken effect: the
  // first frame after the next vertical retrace (in a 256-colour mode).
  std::optional<pc::Frame> frame;
};

// Where a script stopped the machine: an interrupt through a vector that holds
// no handler (the script stored over the vector table, then set a mode), or
// any other fault of the PC that a real one would not survive.
struct Stopped {
  int line = 0;         // the script's line; 0: after its last line
  std::string message;  // the machine's own account
};

// Reboots the running machine (virtual clock) and runs every operation in
// order. False when the machine stops at a line: stopped says where and why,
// and results hold what was read until then.
bool run(const vgascript::Script& script, Results& results, Stopped& stopped);

// Writes reads.bin, dac.bin and planes.bin into dir, creating dir if needed;
// each file replaces the old one only once completely written.
bool write_results(const std::string& dir, const Results& results, std::string* error);

// The vgarun program: vgarun SCRIPT OUTDIR [--png FILE]. Messages go to
// stderr. Exit status 0 on success; 2 for bad usage, a script that cannot be
// read, is not a regular file (a device, a FIFO) or is larger than 16 MiB,
// or a line that does not parse (nothing is run then and no file is
// written); 1 when a file cannot be written (the file already there stays as
// it was) or there is no 256-colour frame for --png; 3 when the script stops
// the machine (see Stopped): the message names the line, and nothing is
// written.
int vgarun_main(int argc, const char* const* argv);

}  // namespace scenario
