#pragma once
// Turns a VGA scenario script into the NASM source of a DOS .COM program that
// performs the same operations on a real (or independently emulated) PC and
// writes READS.BIN, DAC.BIN and PLANES.BIN, the files vgarun writes.
//
// The program runs the operations with interrupts disabled, then reads the
// DAC through 3C7/3C9 and the four planes through read map select with the
// sequencer and graphics controller switched to plain planar reads, copying
// 32 KiB at a time into a buffer above itself before each DOS write.

#include <optional>
#include <string>

#include "tools/lib/vgascript.h"

namespace vgascript {

struct AsmResult {
  std::optional<std::string> source;  // the whole NASM source
  std::optional<ParseError> error;    // the first operation a DOS program cannot perform safely
  std::string warnings;               // lines for the user; the source is still usable
};

// Ports a script may touch: the VGA's range. Anything else (the interrupt
// controller, the keyboard controller's reset line, disk controllers) could
// take the DOS machine down, and the comparison only covers the VGA.
constexpr uint16_t kFirstVgaPort = 0x03B0;
constexpr uint16_t kLastVgaPort = 0x03DF;

// Memory a script may touch: the video window A0000-BFFFF, and conventional
// memory below it, which the program checks at run time against the memory
// DOS gave it (everything above its own 192 KiB of code and buffers).
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;  // one past the last byte

struct AsmOptions {
  // After the script, wait for a key (int 16h) before the dump, so that the
  // picture the script leaves can be taken from the screen.
  bool hold_for_key = false;
};

AsmResult write_asm(const Script& script, const AsmOptions& options = {});

}  // namespace vgascript
