#include "platform/vga_dac.h"

namespace pc {

void Dac::write_read_index(uint8_t value) {
  regs.read_index = value;
  regs.component = 0;
  regs.reading = true;
  // The DAC's address register moves past the entry it has fetched for
  // reading, so writes without a new write index go to the next entry.
  regs.write_index = static_cast<uint8_t>(value + 1);
}

void Dac::write_write_index(uint8_t value) {
  regs.write_index = value;
  regs.component = 0;
  regs.reading = false;
}

void Dac::write_data(uint8_t value) {
  regs.entries[regs.write_index][regs.component] = value & 0x3F;
  if (++regs.component < 3) return;
  regs.component = 0;
  ++regs.write_index;
}

uint8_t Dac::read_data() {
  const uint8_t value = regs.entries[regs.read_index][regs.component];
  if (++regs.component == 3) {
    regs.component = 0;
    ++regs.read_index;
  }
  return value;
}

void Dac::set_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  regs.entries[index] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                         static_cast<uint8_t>(blue & 0x3F)};
}

}  // namespace pc
