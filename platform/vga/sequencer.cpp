/*
 * Register reads, and the writes other than the map mask, which end by rederiving the addressing
 * flags and plane mask.
 */
#include "platform/vga/sequencer.h"

namespace pc {

uint8_t Sequencer::read_data() const {
  switch (regs_.index) {
    case 0: return regs_.reset;
    case 1: return regs_.clocking_mode;
    case 2: return regs_.map_mask;
    case 3: return regs_.char_map_select;
    case 4: return regs_.memory_mode;
    default: return 0;
  }
}

void Sequencer::write_other_register(uint8_t index, uint8_t value) {
  switch (index) {
    case 0: regs_.reset = value; break;
    case 1: regs_.clocking_mode = value; break;
    case 3: regs_.char_map_select = value; break;
    case 4: regs_.memory_mode = value; break;
    // An index without a register changes nothing, so the derived state still holds.
    default: return;
  }
  recompute();
}

void Sequencer::recompute() {
  chain4_ = (regs_.memory_mode & 0x08) != 0;
  // Chain-4 overrides odd/even: memory mode 08h sets only chain4_, 00h only odd_even_, 04h
  // neither.
  odd_even_ = !chain4_ && (regs_.memory_mode & 0x04) == 0;
  plane_write_mask_ = expand_planes(regs_.map_mask);
}

}  // namespace pc
