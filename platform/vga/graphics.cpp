/*
 * Keeps the graphics controller's registers together with the values derived from them: the
 * datapath's plane masks, rotate, function and write mode, and the CPU's memory window. A register
 * write updates just what depends on it, and recompute() rebuilds everything by writing the stored
 * values again.
 */
#include "platform/vga/graphics.h"

#include "platform/vga/sequencer.h"

namespace pc {

uint8_t GraphicsController::read_data() const {
  switch (regs_.index) {
    case 0: return regs_.set_reset;
    case 1: return regs_.enable_set_reset;
    case 2: return regs_.color_compare;
    case 3: return regs_.data_rotate;
    case 4: return regs_.read_map_select;
    case 5: return regs_.mode;
    case 6: return regs_.misc;
    case 7: return regs_.color_dont_care;
    case 8: return regs_.bit_mask;
    default: return 0;
  }
}

// Each register's write recomputes what derives from it: a blitter writes the
// bit mask or the function in its loops.
void GraphicsController::write_other_register(uint8_t index, uint8_t value) {
  // The cases that break go on to recompute_plain_write(); those that return skip it. Index 8
  // changes nothing here.
  switch (index) {
    case 0:
      regs_.set_reset = value & 0x0F;
      datapath_.set_reset = expand_planes(regs_.set_reset);
      return;
    case 1:
      regs_.enable_set_reset = value & 0x0F;
      // The complement marks the planes that take the CPU's data: enable bits 05h expand to
      // 00FF00FFh, so cpu_planes is FF00FF00h.
      datapath_.cpu_planes = ~expand_planes(regs_.enable_set_reset);
      break;
    case 2:
      regs_.color_compare = value & 0x0F;
      datapath_.compare_value = expand_planes(regs_.color_compare);
      return;
    case 3:
      regs_.data_rotate = value;
      datapath_.rotate = regs_.data_rotate & 7;
      // For 1Ah, the rotate is 2 and the function field 3.
      datapath_.function = logical_function((regs_.data_rotate >> 3) & 3);
      break;
    case 4: regs_.read_map_select = value & 0x03; return;
    case 5:
      regs_.mode = value;
      datapath_.write_mode = regs_.mode & 3;
      break;
    case 6:
      regs_.misc = value;
      recompute_window();
      return;
    case 7:
      regs_.color_dont_care = value & 0x0F;
      datapath_.compare_planes = expand_planes(regs_.color_dont_care);
      return;
    default: return;
  }
  recompute_plain_write();
}

void GraphicsController::recompute() {
  const GraphicsRegisters& r = regs_;
  const uint8_t values[kRegisterCount] = {r.set_reset, r.enable_set_reset, r.color_compare,
                                          r.data_rotate, r.read_map_select, r.mode,
                                          r.misc, r.color_dont_care, r.bit_mask};
  // The values were copied before the loop, so nothing a write changes can alter one still to
  // come.
  for (uint8_t index = 0; index < kRegisterCount; ++index) write_register(index, values[index]);
}

void GraphicsController::recompute_window() {
  // Bits 2-3 choose the window: misc 05h gives field 1, 64 KiB at A0000h, and 0Eh gives field 3,
  // 32 KiB at B8000h.
  switch ((regs_.misc >> 2) & 3) {
    case 0: window_base_ = 0xA0000; window_size_ = 0x20000; break;
    case 1: window_base_ = 0xA0000; window_size_ = 0x10000; break;
    case 2: window_base_ = 0xB0000; window_size_ = 0x8000; break;
    default: window_base_ = 0xB8000; window_size_ = 0x8000; break;
  }
}

}  // namespace pc
