// Fills of whole pixel columns over a number of rows, and the clipped bar.
//
// A row from x1 to x2 is a left end byte, a right end byte and the bytes
// between. The ends take only some planes through the Map Mask; the middle
// bytes take all four, four pixels a byte. So the mask is written at most
// four times a fill, whatever its size.
#include <utility>

#include "display/display.h"

namespace {

constexpr uint8_t kAllPlanes = 0x0F;
// 0x0F shifted left by x1 & 3 enables planes x1 & 3 to 3; 0xE1 rotated left by
// x2 & 3 enables planes 0 to x2 & 3. The VGA ignores the upper four bits.
constexpr uint8_t kLeftEnd = 0x0F;
constexpr uint8_t kRightEnd = 0xE1;

uint8_t left_mask(uint16_t x1) { return static_cast<uint8_t>(kLeftEnd << (x1 & 3)); }
uint8_t right_mask(uint16_t x2) {
  const unsigned k = x2 & 3;
  return static_cast<uint8_t>((kRightEnd << k) | (kRightEnd >> ((8 - k) & 7)));
}

void set_mask(uint8_t mask) { pc::out_byte(vga::kSequencerData, mask); }

// One byte in each of rows rows, vbpl apart, read first when the latches must
// hold the old pixels.
void fill_column(uint16_t at, uint16_t vbpl, uint16_t rows, uint8_t colour, bool read_first) {
  for (uint16_t row = 0; row < rows; ++row, at = static_cast<uint16_t>(at + vbpl)) {
    if (read_first) pc::peek_byte(_VRAMSEG, at);
    pc::poke_byte(_VRAMSEG, at, colour);
  }
}

void fill(uint16_t offOfY, uint16_t x1, uint16_t vbpl, uint16_t x2, uint16_t ys, uint8_t colour, bool read_first) {
  // Also for pImgFill_L called on its own: reversed ends would make the
  // middle run 65535 bytes.
  if (ys == 0 || x1 > x2) return;
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  const uint16_t left = static_cast<uint16_t>(offOfY + (x1 >> 2));
  const uint16_t right = static_cast<uint16_t>(offOfY + (x2 >> 2));
  if (left == right) {
    set_mask(static_cast<uint8_t>(left_mask(x1) & right_mask(x2)));
    fill_column(left, vbpl, ys, colour, read_first);
    return;
  }
  const uint8_t left_planes = left_mask(x1), right_planes = right_mask(x2);
  const bool left_whole = (left_planes & kAllPlanes) == kAllPlanes;
  const bool right_whole = (right_planes & kAllPlanes) == kAllPlanes;
  set_mask(left_planes);
  if (!left_whole) fill_column(left, vbpl, ys, colour, read_first);
  set_mask(right_planes);
  if (!right_whole) fill_column(right, vbpl, ys, colour, read_first);
  set_mask(kAllPlanes);
  // An end that takes all four planes is stored with the middle: under the
  // mask 0x0F it gets the same pixels, and its row becomes one run.
  const uint16_t first = left_whole ? left : static_cast<uint16_t>(left + 1);
  const uint16_t last = right_whole ? right : static_cast<uint16_t>(right - 1);
  if (static_cast<uint16_t>(last + 1) == first) return;  // ends only, nothing between
  const uint16_t run = static_cast<uint16_t>(last - first + 1);
  if (read_first) {
    uint16_t row_start = first;
    for (uint16_t row = 0; row < ys; ++row, row_start = static_cast<uint16_t>(row_start + vbpl))
      for (uint16_t i = 0; i < run; ++i) {
        const uint16_t at = static_cast<uint16_t>(row_start + i);
        pc::peek_byte(_VRAMSEG, at);
        pc::poke_byte(_VRAMSEG, at, colour);
      }
    return;
  }
  // Whole lines lie back to back: all the rows are one run.
  if (run == vbpl && uint32_t{ys} * vbpl <= 0xFFFF) {
    imgHFill(_VRAMSEG, first, static_cast<uint16_t>(ys * vbpl), colour);
    return;
  }
  uint16_t row_start = first;
  for (uint16_t row = 0; row < ys; ++row, row_start = static_cast<uint16_t>(row_start + vbpl))
    imgHFill(_VRAMSEG, row_start, run, colour);  // a byte if odd, then words
}

}  // namespace

void pImgFill(uint16_t offOfY, uint16_t x1, uint16_t vbpl, uint16_t x2, uint16_t ys, uint16_t color) {
  if (LogicFlag != 0) {
    pImgFill_L(offOfY, x1, vbpl, x2, ys, color);
    return;
  }
  fill(offOfY, x1, vbpl, x2, ys, static_cast<uint8_t>(color), false);
}

void pImgFill_L(uint16_t offOfY, uint16_t x1, uint16_t vbpl, uint16_t x2, uint16_t ys, uint16_t color) {
  fill(offOfY, x1, vbpl, x2, ys, static_cast<uint8_t>(color), true);
}

void CBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color) {
  if (x1 >= x2) std::swap(x1, x2);
  if (y1 >= y2) std::swap(y1, y2);
  if (x1 < _XL) x1 = _XL;
  if (x2 > _XR) x2 = _XR;
  if (y1 < _YL) y1 = _YL;
  if (y2 > _YR) y2 = _YR;
  if (x1 > x2 || y1 > y2) return;
  pImgFill(_POFF[y1], static_cast<uint16_t>(x1), _VBPL, static_cast<uint16_t>(x2), static_cast<uint16_t>(y2 - y1 + 1),
           color);
}
