// VGA register control: line width, fills of video memory, start address and
// pel panning in step with the vertical retrace, write mode, logical function,
// bit mask, the latches, and the 8 x 8 block copy.
#include "display/display.h"

namespace {

// Horizontal Pixel Panning (13h) with bit 5 set, so the attribute controller
// keeps the display enabled while it is addressed.
constexpr uint8_t kPelPanning = vga::kAttrPelPanning | vga::kAttributePaletteToDisplay;

// Input Status 1: bit 0 display disabled, bit 3 vertical retrace. Both are set
// only in the vertical retrace.
constexpr uint8_t kInVerticalRetrace = vga::kVerticalRetrace | vga::kDisplayDisabled;

// The byte of every plane that no page of either geometry uses.
constexpr uint16_t kLatchScratch = 0xFFFF;

uint8_t read_graphics(uint8_t index) {
  pc::out_byte(vga::kGraphicsIndex, index);
  return pc::in_byte(vga::kGraphicsData);
}

void write_graphics(uint8_t index, uint8_t value) {
  pc::out_byte(vga::kGraphicsIndex, index);
  pc::out_byte(vga::kGraphicsData, value);
}

// Returns at the beginning of a vertical retrace: first lets a retrace that is
// under way end, then waits for the next one to begin.
void wait_retrace_start() {
  while ((pc::in_byte(vga::kInputStatus1) & kInVerticalRetrace) == kInVerticalRetrace) {
  }
  while ((pc::in_byte(vga::kInputStatus1) & kInVerticalRetrace) != kInVerticalRetrace) {
  }
}

void write_pel_panning(uint8_t value) {
  pc::in_byte(vga::kInputStatus1);  // the attribute controller's flip-flop to "index"
  pc::out_byte(vga::kAttributeController, kPelPanning);
  pc::out_byte(vga::kAttributeController, value);
}

}  // namespace

void setVOPL(uint16_t value) {
  uint8_t offset = static_cast<uint8_t>(value);
  pc::out_byte(vga::kCrtcIndex, vga::kCrtcOffset);
  pc::out_byte(vga::kCrtcData, offset);
  _VBPL = static_cast<uint16_t>(offset * 2);
}

void imgHFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t color) {
  if (count == 0) return;
  if (LogicFlag != 0) {
    // Each read loads the latches, so the logical function sees the old pixels.
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t at = static_cast<uint16_t>(offset + i);
      pc::peek_byte(segment, at);
      pc::poke_byte(segment, at, color);
    }
    return;
  }
  // One byte if the count is odd (rep stosb), then words (rep stosw).
  const uint16_t odd = count & 1;
  pc::rep_stosb(pc::FarAddr{segment, offset}, color, odd);
  pc::rep_stosw(pc::FarAddr{segment, static_cast<uint16_t>(offset + odd)}, static_cast<uint16_t>(color * 0x0101),
                static_cast<uint16_t>(count / 2));
}

void setStAdd(uint16_t address) {
  // Low byte, then high byte; the display takes the pair at the next retrace.
  pc::out_word(vga::kCrtcIndex, static_cast<uint16_t>(((address & 0x00FF) << 8) | vga::kCrtcStartLow));
  pc::out_word(vga::kCrtcIndex, static_cast<uint16_t>((address & 0xFF00) | vga::kCrtcStartHigh));
  wait_retrace_start();
}

void setStAddPal(uint16_t address, uint8_t first, uint16_t count, pc::FarPtr<uint8_t> palette) {
  setStAdd(address);
  pc::out_byte(vga::kDacWriteIndex, first);
  uint16_t bytes = static_cast<uint16_t>(count * 3);
  for (uint16_t i = 0; i < bytes; ++i) pc::out_byte(vga::kDacData, palette[i]);
}

void Hard_Scroll(uint16_t x, uint16_t y) {
  uint8_t pan = static_cast<uint8_t>(x & 3);
  // Rows past the table get the offset the table would hold for them, so no
  // row number reads outside it.
  uint16_t row_offset = y < kRowTableSize ? static_cast<uint16_t>(_PYOFF[y]) : static_cast<uint16_t>(y * _VBPL);
  uint16_t address = static_cast<uint16_t>(row_offset + (x >> 2));
  if (_ET3000 != 0) {
    // The ET3000 takes the panning in pixels, before the new start address.
    write_pel_panning(pan);
    setStAdd(address);
  } else {
    // A standard VGA in 256-colour mode pans in half pixels; the new value
    // goes in just after the retrace has begun, with the new start address.
    setStAdd(address);
    write_pel_panning(static_cast<uint8_t>(pan * 2));
  }
}

void writeMode(uint16_t mode) {
  pc::out_byte(vga::kGraphicsIndex, vga::kGcMode);
  uint8_t value = pc::in_byte(vga::kGraphicsData);
  value = static_cast<uint8_t>((value & ~vga::kWriteModeBits) | static_cast<uint8_t>(mode));
  pc::out_byte(vga::kGraphicsData, value);
}

void setFunction(uint16_t first, uint16_t second, uint16_t latch) {
  setVGA4Latch(latch);
  write_graphics(vga::kGcDataRotate, static_cast<uint8_t>(first | second));
}

void setBitMask(uint16_t mask, uint16_t latch) {
  setVGA4Latch(latch);
  write_graphics(vga::kGcBitMask, static_cast<uint8_t>(mask));
}

void setVGA4Latch(uint16_t value) {
  uint8_t saved_function = read_graphics(vga::kGcDataRotate);
  pc::out_byte(vga::kGraphicsData, 0x00);
  uint8_t saved_bit_mask = read_graphics(vga::kGcBitMask);
  pc::out_byte(vga::kGraphicsData, 0xFF);
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  pc::out_byte(vga::kSequencerData, 0x0F);
  pc::poke_byte(_VRAMSEG, kLatchScratch, static_cast<uint8_t>(value));
  pc::peek_byte(_VRAMSEG, kLatchScratch);  // the read is what loads the latches
  write_graphics(vga::kGcDataRotate, saved_function);
  write_graphics(vga::kGcBitMask, saved_bit_mask);
}

void p8x8BlockCp(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
                 uint16_t pitch) {
  for (uint16_t row = 0; row < 8; ++row) {
    for (uint16_t column = 0; column < 2; ++column) {
      uint8_t value = pc::peek_byte(src_segment, static_cast<uint16_t>(src_offset + row * 2 + column));
      pc::poke_byte(dst_segment, static_cast<uint16_t>(dst_offset + row * pitch + column), value);
    }
  }
}
