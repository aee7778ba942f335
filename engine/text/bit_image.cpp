// One-bit images in one colour on the unchained screen: the copy to any pixel
// column, walking the screen column by column as the sprite blitter does, and
// the byte-aligned copy that turns each half-byte straight into a plane mask.
#include "display/display.h"
#include "text/text.h"

namespace {

constexpr int kBitsPerByte = 8;

bool count_in_range(uint16_t count) { return count >= 1 && count <= kMaxBitImageCount; }

uint8_t halves_exchanged(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

}  // namespace

void pBitImgCp(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t ys, uint16_t offOfY, uint16_t XPos,
               uint16_t vbpl, uint8_t color) {
  if (!count_in_range(sbpl) || !count_in_range(ys)) return;
  // The byte of the column within its line: the clear of the pixel four to
  // the right stops at the line's end instead of reaching the next line.
  uint16_t line_byte = XPos >> 2;
  PlaneColumn at(offOfY, XPos);
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  pc::out_byte(vga::kSequencerData, at.mask);

  uint8_t bits[kMaxBitImageCount];  // the byte column's rows, read once for its eight pixel columns
  for (uint16_t j = 0; j < sbpl; ++j) {
    uint16_t from = static_cast<uint16_t>(soff + j);
    for (uint16_t row = 0; row < ys; ++row, from = static_cast<uint16_t>(from + sbpl))
      bits[row] = pc::peek_byte(sseg, from);
    for (int k = 0; k < kBitsPerByte; ++k) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> k);
      // Only the last four columns' clears of the pixel four to the right
      // outlast the call: every other one is drawn over by a later column.
      const bool strip = j + 1u == sbpl && k >= kBitsPerByte - 4 && line_byte + 1u < vbpl;
      uint16_t to = at.byte;
      for (uint16_t row = 0; row < ys; ++row, to = static_cast<uint16_t>(to + vbpl)) {
        pc::poke_byte(_VRAMSEG, to, (bits[row] & bit) ? color : 0);
        if (strip) pc::poke_byte(_VRAMSEG, static_cast<uint16_t>(to + 1), 0);
      }
      if (at.next()) ++line_byte;
      pc::out_byte(vga::kSequencerData, at.mask);
    }
  }
}

void pFBitImgCp(uint16_t sseg, uint16_t soff, uint8_t bbpl, uint8_t ys, uint16_t offOfY, uint16_t XPos,
                uint16_t vbpl, uint8_t color) {
  if (!count_in_range(bbpl) || !count_in_range(ys)) return;
  const auto bbpl2 = static_cast<uint16_t>(2 * bbpl);
  uint16_t to = static_cast<uint16_t>(offOfY + XPos);
  uint16_t from = soff;
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  for (uint8_t row = 0; row < ys; ++row) {
    for (uint8_t i = 0; i < bbpl; ++i, from = static_cast<uint16_t>(from + 1)) {
      const uint8_t b = pc::peek_byte(sseg, from);
      // The sequencer looks at the low four bits only: the exchanged byte
      // enables the planes of the high half-byte.
      pc::out_byte(vga::kSequencerData, halves_exchanged(b));
      pc::poke_byte(_VRAMSEG, to, color);
      to = static_cast<uint16_t>(to + 1);
      pc::out_byte(vga::kSequencerData, b);
      pc::poke_byte(_VRAMSEG, to, color);
      to = static_cast<uint16_t>(to + 1);
    }
    to = static_cast<uint16_t>(to + vbpl - bbpl2);
  }
}
