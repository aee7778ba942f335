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

// Low byte, then high byte; the display takes the pair at the next retrace.
void write_start_address(uint16_t address) {
  pc::out_word(vga::kCrtcIndex, static_cast<uint16_t>(((address & 0x00FF) << 8) | vga::kCrtcStartLow));
  pc::out_word(vga::kCrtcIndex, static_cast<uint16_t>((address & 0xFF00) | vga::kCrtcStartHigh));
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
  write_start_address(address);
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

// ---- Triple buffering ----

namespace {

constexpr int16_t kTriplePages = 3;
constexpr int16_t kNoPage = -1;

int16_t shown_page;
int16_t waiting_page = kNoPage;  // handed to the display, not yet taken by a retrace
int16_t drawn_page;

// CRTC 11h bit 4 to 0 and back to 1 with the vertical interrupt enabled
// (bit 5 clear): Input Status 0 bit 7 clears and is set again at the start
// of the next vertical retrace. The rest of the register (the protect bit,
// the end of the retrace) stays. No handler is needed: the program only
// reads the flag, and where a card wires the interrupt to IRQ 2 the BIOS
// acknowledges it.
void arm_retrace_flag() {
  pc::out_byte(vga::kCrtcIndex, vga::kCrtcVerticalRetraceEnd);
  const uint8_t value = static_cast<uint8_t>(pc::in_byte(vga::kCrtcData) & ~vga::kVerticalInterruptDisabled);
  pc::out_byte(vga::kCrtcData, static_cast<uint8_t>(value & ~vga::kVerticalInterruptArmed));
  pc::out_byte(vga::kCrtcData, static_cast<uint8_t>(value | vga::kVerticalInterruptArmed));
}

bool retrace_since_armed() { return (pc::in_byte(vga::kInputStatus0) & vga::kVerticalInterruptPending) != 0; }

// The waiting page is on the screen once a retrace has begun since it was
// handed over.
void take_waiting_page_if_shown() {
  if (waiting_page != kNoPage && retrace_since_armed()) {
    shown_page = waiting_page;
    waiting_page = kNoPage;
  }
}

}  // namespace

int16_t Triple_Init() {
  const uint32_t rows = uint32_t{_VTR} * kTriplePages;
  const uint32_t end = uint32_t{static_cast<uint16_t>(_PYOFF[0])} + uint32_t{_VBPL} * rows;
  if (_VTR == 0 || rows > kRowTableSize || end > 0x10000) return 0;
  setStAdd(*_PPOFF[0]);
  shown_page = 0;
  waiting_page = kNoPage;
  drawn_page = 1;
  _POFF = _PPOFF[drawn_page];
  return 1;
}

void Triple_Flip() {
  const int16_t next = static_cast<int16_t>((drawn_page + 1) % kTriplePages);
  take_waiting_page_if_shown();
  // The next drawing page is the one on the screen until the waiting page is taken.
  if (waiting_page != kNoPage && next == shown_page) {
    wait_retrace_start();
    shown_page = waiting_page;
    waiting_page = kNoPage;
  }
  arm_retrace_flag();
  write_start_address(*_PPOFF[drawn_page]);
  if (retrace_since_armed()) {
    // A retrace began among the writes and may have taken half the address.
    wait_retrace_start();
    shown_page = drawn_page;
  } else {
    waiting_page = drawn_page;
  }
  drawn_page = next;
  _POFF = _PPOFF[drawn_page];
}

int16_t Triple_Drawn() { return drawn_page; }

int16_t Triple_Shown() {
  take_waiting_page_if_shown();
  return shown_page;
}
