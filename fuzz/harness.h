#pragma once
// What every fuzz target shares: a booted PC, a scratch directory where each
// input becomes a file that is loaded by name, and the state of the machine
// and of the engine's globals, taken before a load and compared after it.
//
// A finding is reported on stderr and ends the process with abort(), which
// libFuzzer takes as a crash and keeps the input of.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fuzz {

// Once per process: the PC booted headless on the virtual clock, a fresh
// scratch directory, standard output thrown away (loaders print). Returns the
// scratch directory. The current directory stays (libFuzzer's paths may be
// relative to it).
const std::string& start();

// The input as the file `name` in the scratch directory; its path.
std::string write_input(const std::string& name, const uint8_t* data, size_t size);

[[noreturn]] void finding(const std::string& what);
#define FUZZ_CHECK(condition, what)                                                            \
  do {                                                                                         \
    if (!(condition)) ::fuzz::finding(std::string(#condition) + ": " + std::string(what));     \
  } while (0)

// The machine's memory, its DAC and far heap, and the host globals of the
// engine that a load may or may not change.
struct State {
  std::vector<uint8_t> memory;  // the whole 1 MiB address space as RAM holds it
  std::array<uint8_t, 768> dac{};
  uint32_t heap_free = 0;
  std::array<uint8_t, 128> pcx_header{};
  uint32_t decode = 0;  // DECODE, as a linear address
  uint8_t incode_size = 0, palette_set = 0, copy_mode = 0, logic_flag = 0;
};
// Into state, reusing its buffers (a fresh megabyte per input would cost
// more than most loads).
void capture(State& state);

// What a load may change besides nothing.
struct Allowed {
  bool heap_blocks = false;  // bytes of the far heap (blocks allocated, or freed again)
  bool heap_count = false;   // how much of the far heap is free (a loaded record holds a block)
  bool img_pal = false, main_pal = false, dac = false;
  bool bios_data = false;    // the tick count, when port accesses let time pass
  bool pcx_header = false;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // [first, last) linear addresses of caller buffers
};

// The differences between `before` and the state now that `allowed` does not
// cover, in words; empty when there are none.
std::string changes_since(const State& before, const Allowed& allowed = {});

// Linear address range of a far buffer.
std::pair<uint32_t, uint32_t> range_of(pc::FarPtr<uint8_t> buffer, uint32_t bytes);

// 768 bytes of a far buffer, and of the DAC.
std::array<uint8_t, 768> colours_of(pc::FarPtr<uint8_t> buffer);
std::array<uint8_t, 768> dac_colours();

}  // namespace fuzz
