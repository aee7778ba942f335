#include "platform/vga/dac.h"

namespace pc {

void Dac::write_read_index(uint8_t value) {
  regs_.read_index = value;
  regs_.component = 0;
  regs_.reading = true;
  // The DAC's address register moves past the entry it has fetched for
  // reading, so writes without a new write index go to the next entry.
  regs_.write_index = static_cast<uint8_t>(value + 1);
}

void Dac::write_write_index(uint8_t value) {
  regs_.write_index = value;
  regs_.component = 0;
  regs_.reading = false;
}

void Dac::write_data(uint8_t value) {
  regs_.entries[regs_.write_index][regs_.component] = value & 0x3F;
  if (++regs_.component < 3) return;
  regs_.component = 0;
  ++regs_.write_index;
}

uint8_t Dac::read_data() {
  const uint8_t value = regs_.entries[regs_.read_index][regs_.component];
  if (++regs_.component == 3) {
    regs_.component = 0;
    ++regs_.read_index;
  }
  return value;
}

void Dac::set_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  regs_.entries[index] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                         static_cast<uint8_t>(blue & 0x3F)};
}

}  // namespace pc
