#pragma once
// Shared helpers of the palette tests: a freshly booted PC in mode 13h, host
// copies of palette buffers and the DAC, and a record of the DAC loads made.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/devices.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/chips/port_bus.h"
#include "tests/support/test_machine.h"

namespace palette_test {

using Colours = std::array<uint8_t, 768>;

// One frame of mode 13h: 800 dots x 449 lines at 25.175 MHz.
constexpr pc::PcTime kFrame = pc::kSecond * 800 * 449 / 25'175'000;

inline Colours dac_contents() {
  Colours out{};
  for (int i = 0; i < 256; ++i) pc::machine().vga().dac_entry(static_cast<uint8_t>(i), &out[3 * i]);
  return out;
}

inline Colours read_buffer(pc::FarPtr<uint8_t> buffer) {
  Colours out{};
  for (int i = 0; i < 768; ++i) out[i] = buffer[i];
  return out;
}

inline void write_buffer(pc::FarPtr<uint8_t> buffer, const Colours& colours) {
  for (int i = 0; i < 768; ++i) buffer[i] = colours[i];
}

inline Colours filled(uint8_t value) {
  Colours out{};
  out.fill(value);
  return out;
}

// Distinct 6-bit colours, different for each seed.
inline Colours pattern(int seed) {
  Colours out{};
  for (int i = 0; i < 768; ++i) out[i] = static_cast<uint8_t>((i * 7 + seed * 13 + i / 3) % 64);
  return out;
}

// Loads the DAC directly through its ports, as a test's own setting.
inline void load_dac(const Colours& colours) {
  pc::out_byte(0x3C8, 0);
  for (uint8_t c : colours) pc::out_byte(0x3C9, c);
}

inline uint32_t bios_ticks() {
  return pc::peek_word(0x40, 0x6C) | (uint32_t{pc::peek_word(0x40, 0x6E)} << 16);
}

// A load of the DAC: the entry written to the write index and the data bytes
// that followed it.
struct DacLoad {
  uint8_t first;
  std::vector<uint8_t> data;
};

// Records the DAC loads made while alive.
class DacLoads {
 public:
  DacLoads() : trace_(pc::ports()) {}
  std::vector<DacLoad> loads() const {
    std::vector<DacLoad> out;
    for (const pc::PortAccess& a : trace_.writes()) {
      if (a.port == 0x3C8) out.push_back(DacLoad{a.value, {}});
      if (a.port == 0x3C9 && !out.empty()) out.back().data.push_back(a.value);
    }
    return out;
  }
  void clear() { trace_.clear(); }

 private:
  pc::PortTrace trace_;
};

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(1);
    pc::Regs regs;
    regs.ax = 0x0013;
    pc::int86(0x10, regs);
  }
};

}  // namespace palette_test
