/*
 * Sorts alternating index and data bytes into registers, with regs.data_next telling which comes
 * next; port writes and direct loads both end in store.
 */
#include "platform/vga_attribute.h"

namespace pc {

void AttributeController::write(uint8_t value) {
  if (!regs.data_next) {
    regs.index = value & 0x3F;
    regs.data_next = true;
    return;
  }
  // Cleared before the lock check, so a refused palette write still uses up its data turn.
  regs.data_next = false;
  const uint8_t index = regs.index & 0x1F;
  // The palette is locked while the display reads it.
  if (index < 0x10 && palette_to_display()) return;
  store(index, value);
}

// Leaves data_next alone, so a read does not change how the next write is taken.
uint8_t AttributeController::read_data() const {
  const uint8_t index = regs.index & 0x1F;
  if (index < 0x10) return regs.palette[index];
  switch (index) {
    case 0x10: return regs.mode_control;
    case 0x11: return regs.overscan;
    case 0x12: return regs.color_plane_enable;
    case 0x13: return regs.pel_panning;
    case 0x14: return regs.color_select;
    default: return 0;
  }
}

void AttributeController::load_register(uint8_t index, uint8_t value) { store(index & 0x1F, value); }

void AttributeController::store(uint8_t index, uint8_t value) {
  if (index < 0x10) {
    regs.palette[index] = value;
    return;
  }
  switch (index) {
    case 0x10: regs.mode_control = value; break;
    case 0x11: regs.overscan = value; break;
    case 0x12: regs.color_plane_enable = value; break;
    case 0x13: regs.pel_panning = value & 0x0F; break;
    case 0x14: regs.color_select = value; break;
    // Indexes 0x15 to 0x1F are dropped here and read back as 0.
    default: break;
  }
}

}  // namespace pc
