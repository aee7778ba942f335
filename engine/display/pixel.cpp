// Single pixels: put, clipped put and get, one plane at a time.
#include "display/display.h"

void Pix_Put(uint16_t offOfY, uint16_t XPos, uint16_t color) {
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  pc::out_byte(vga::kSequencerData, static_cast<uint8_t>(1 << (XPos & 3)));
  const uint16_t at = static_cast<uint16_t>(offOfY + (XPos >> 2));
  // The read loads the latches, so the logical function sees the old pixel.
  if (LogicFlag != 0) pc::peek_byte(_VRAMSEG, at);
  pc::poke_byte(_VRAMSEG, at, static_cast<uint8_t>(color));
}

void CPut_Pixel(int16_t x, int16_t y, uint16_t color) {
  if (x < _XL || x > _XR || y < _YL || y > _YR) return;
  Pix_Put(_POFF[y], static_cast<uint16_t>(x), color);
}

uint16_t Get_Pix(uint16_t offOfY, uint16_t XPos) {
  pc::out_byte(vga::kGraphicsIndex, vga::kGcReadMapSelect);
  pc::out_byte(vga::kGraphicsData, static_cast<uint8_t>(XPos & 3));
  return pc::peek_byte(_VRAMSEG, static_cast<uint16_t>(offOfY + (XPos >> 2)));
}
