#pragma once
// The VGA DAC: 256 entries of red, green and blue, 6 bits each, the pel mask
// (3C6), the read index (3C7 write), the state (3C7 read), the write index
// (3C8) and the data port (3C9). Reads and writes keep separate positions
// but share the component count; after every third component the position
// moves to the next entry.

#include <array>
#include <cstdint>

namespace pc {

struct DacRegisters {
  uint8_t pel_mask = 0xFF;                  // 3C6: ANDed with each pixel before the lookup
  uint8_t write_index = 0;                  // 3C8: entry the next write goes to
  uint8_t read_index = 0;                   // 3C7: entry the next read comes from (a write
                                            //      of 3C7 also sets the write index one past it)
  uint8_t component = 0;                    // 0 red, 1 green, 2 blue: one count for reads and writes
  bool reading = false;                     // the last index written was the read index
  std::array<std::array<uint8_t, 3>, 256> entries{};
};

class Dac {
 public:
  const DacRegisters& registers() const { return regs_; }

  void write_pel_mask(uint8_t value) { regs_.pel_mask = value; }
  uint8_t read_pel_mask() const { return regs_.pel_mask; }
  void write_read_index(uint8_t value);
  void write_write_index(uint8_t value);
  uint8_t read_write_index() const { return regs_.write_index; }
  // 3C7 read: 0x03 after the read index was written, 0x00 after the write index.
  uint8_t read_state() const { return regs_.reading ? 0x03 : 0x00; }
  void write_data(uint8_t value);
  uint8_t read_data();

  void set_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
  const std::array<uint8_t, 3>& entry(uint8_t index) const { return regs_.entries[index]; }

 private:
  DacRegisters regs_;
};

// A 6-bit DAC value as an 8-bit component: the top bits repeated into the
// bottom, so 0 stays 0 and 63 becomes 255 ((v << 2) | (v >> 4)).
constexpr uint8_t dac_to_8bit(uint8_t v) {
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace pc
