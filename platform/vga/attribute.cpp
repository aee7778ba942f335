/*
 * Takes index and data bytes in turn through one port, with data_next telling which comes next.
 * CPU data and the BIOS's loads both end in store(), but only the CPU's path checks the palette
 * lock.
 */
#include "platform/vga/attribute.h"

namespace pc {

void AttributeController::write(uint8_t value) {
  if (!regs_.data_next) {
    regs_.index = value & 0x3F;
    regs_.data_next = true;
    return;
  }
  // Cleared before the lock check, so a refused palette write still uses up its data turn and the
  // next byte is an index.
  regs_.data_next = false;
  const uint8_t index = regs_.index & 0x1F;
  // The palette is locked while the display reads it.
  if (index < 0x10 && palette_to_display()) return;
  store(index, value);
}

uint8_t AttributeController::read_data() const {
  const uint8_t index = regs_.index & 0x1F;
  if (index < 0x10) return regs_.palette[index];
  switch (index) {
    case 0x10: return regs_.mode_control;
    case 0x11: return regs_.overscan;
    case 0x12: return regs_.color_plane_enable;
    case 0x13: return regs_.pel_panning;
    case 0x14: return regs_.color_select;
    default: return 0;
  }
}

void AttributeController::load_register(uint8_t index, uint8_t value) { store(index & 0x1F, value); }

void AttributeController::store(uint8_t index, uint8_t value) {
  if (index < 0x10) {
    regs_.palette[index] = value;
    return;
  }
  switch (index) {
    case 0x10: regs_.mode_control = value; break;
    case 0x11: regs_.overscan = value; break;
    case 0x12: regs_.color_plane_enable = value; break;
    // Only four bits are kept, so a write of 18h reads back as 08h.
    case 0x13: regs_.pel_panning = value & 0x0F; break;
    case 0x14: regs_.color_select = value; break;
    default: break;
  }
}

}  // namespace pc
