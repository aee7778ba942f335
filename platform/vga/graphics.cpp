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
  switch (index) {
    case 0:
      regs_.set_reset = value & 0x0F;
      set_reset_ = expand_planes(regs_.set_reset);
      return;
    case 1:
      regs_.enable_set_reset = value & 0x0F;
      enable_set_reset_ = expand_planes(regs_.enable_set_reset);
      break;
    case 2:
      regs_.color_compare = value & 0x0F;
      compare_value_ = expand_planes(regs_.color_compare);
      return;
    case 3:
      regs_.data_rotate = value;
      rotate_ = regs_.data_rotate & 7;
      function_ = (regs_.data_rotate >> 3) & 3;
      break;
    case 4: regs_.read_map_select = value & 0x03; return;
    case 5:
      regs_.mode = value;
      write_mode_ = regs_.mode & 3;
      break;
    case 6:
      regs_.misc = value;
      recompute_window();
      return;
    case 7:
      regs_.color_dont_care = value & 0x0F;
      compare_planes_ = expand_planes(regs_.color_dont_care);
      return;
    default: return;
  }
  recompute_plain_write();
}

void GraphicsController::recompute() {
  write_mode_ = regs_.mode & 3;
  rotate_ = regs_.data_rotate & 7;
  function_ = (regs_.data_rotate >> 3) & 3;
  set_reset_ = expand_planes(regs_.set_reset);
  enable_set_reset_ = expand_planes(regs_.enable_set_reset);
  bit_mask_ = regs_.bit_mask * 0x01010101u;
  compare_value_ = expand_planes(regs_.color_compare);
  compare_planes_ = expand_planes(regs_.color_dont_care);
  recompute_plain_write();
  recompute_window();
}

void GraphicsController::recompute_window() {
  switch ((regs_.misc >> 2) & 3) {
    case 0: window_base_ = 0xA0000; window_size_ = 0x20000; break;
    case 1: window_base_ = 0xA0000; window_size_ = 0x10000; break;
    case 2: window_base_ = 0xB0000; window_size_ = 0x8000; break;
    default: window_base_ = 0xB8000; window_size_ = 0x8000; break;
  }
}

uint32_t GraphicsController::combine(uint32_t latches, uint8_t value) const {
  if (write_mode_ == 1) return latches;  // the latches are stored as they are

  const uint8_t rotated = static_cast<uint8_t>((value >> rotate_) | (value << ((8 - rotate_) & 7)));
  uint32_t data;
  uint32_t mask = bit_mask_;
  switch (write_mode_) {
    case 0:
      data = (rotated * 0x01010101u & ~enable_set_reset_) | (set_reset_ & enable_set_reset_);
      break;
    case 2:
      // Bit p of the CPU byte fills plane p; no rotation.
      data = expand_planes(value);
      break;
    default:
      // The rotated CPU byte narrows the bit mask; the colour is set/reset.
      data = set_reset_;
      mask &= rotated * 0x01010101u;
      break;
  }
  switch (function_) {
    case 1: data &= latches; break;
    case 2: data |= latches; break;
    case 3: data ^= latches; break;
    default: break;
  }
  return (data & mask) | (latches & ~mask);
}

}  // namespace pc
