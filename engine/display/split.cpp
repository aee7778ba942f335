// The split screen: the line compare restarts the display at video memory
// address 0 below a chosen row, the pel-panning compatibility bit keeps that
// region unpanned, and the pages move up in memory to make room for it.
#include <algorithm>

#include "display/display.h"

int16_t _SPLIT_ROWS;
pc::FarArray<uint16_t, kScreenRows> _SPYOFF;

namespace {

constexpr uint16_t kNoLineCompare = 0x3FF;
constexpr int16_t kScreenColumns = 320;

// The line compare of the last Split_Screen, for Show_Split.
uint16_t split_line_compare = kNoLineCompare;

uint8_t read_crtc(uint8_t index) {
  pc::out_byte(vga::kCrtcIndex, index);
  return pc::in_byte(vga::kCrtcData);
}

void write_crtc(uint8_t index, uint8_t value) { pc::out_word(vga::kCrtcIndex, static_cast<uint16_t>(value << 8 | index)); }

// The scan lines each display row is shown on: the maximum scan line plus
// one, twice over with double scan.
uint16_t scan_lines_per_row() {
  const uint8_t max_scan = read_crtc(vga::kCrtcMaxScanLine);
  const uint16_t lines = static_cast<uint16_t>((max_scan & vga::kMaxScanLineRows) + 1);
  return (max_scan & vga::kDoubleScan) ? static_cast<uint16_t>(lines * 2) : lines;
}

// Line compare bits 0-7 in 18h, bit 8 in the overflow register, bit 9 in the
// maximum scan line register; the other bits of those two are kept. The
// overflow's bit 4 is writable even while 00h-07h are protected.
void write_line_compare(uint16_t line) {
  write_crtc(vga::kCrtcLineCompare, static_cast<uint8_t>(line));
  const uint8_t overflow = read_crtc(vga::kCrtcOverflow);
  write_crtc(vga::kCrtcOverflow, static_cast<uint8_t>((overflow & ~vga::kOverflowLineCompare8) |
                                                      ((line & 0x100) ? vga::kOverflowLineCompare8 : 0)));
  const uint8_t max_scan = read_crtc(vga::kCrtcMaxScanLine);
  write_crtc(vga::kCrtcMaxScanLine, static_cast<uint8_t>((max_scan & ~vga::kMaxScanLineCompare9) |
                                                         ((line & 0x200) ? vga::kMaxScanLineCompare9 : 0)));
}

// Attribute mode control bit 5: the panning goes back to 0 at the line
// compare. The index keeps bit 5 set, so the display keeps the palette.
void set_panning_compatibility() {
  constexpr uint8_t index = vga::kAttrModeControl | vga::kAttributePaletteToDisplay;
  pc::in_byte(vga::kInputStatus1);  // the flip-flop to "index"
  pc::out_byte(vga::kAttributeController, index);
  const uint8_t mode = pc::in_byte(vga::kAttributeDataRead);
  pc::in_byte(vga::kInputStatus1);
  pc::out_byte(vga::kAttributeController, index);
  pc::out_byte(vga::kAttributeController, static_cast<uint8_t>(mode | vga::kPanningCompatibility));
}

}  // namespace

void Split_Screen(int16_t line) {
  if (line < 1) line = 1;
  if (line > kScreenRows) line = kScreenRows;
  _SPLIT_ROWS = static_cast<int16_t>(kScreenRows - line);
  // The split starts on the scan line after the one that matches.
  // (Rows of more scan lines than the 10-bit register can count to leave no split.)
  const uint32_t last_line_above = uint32_t(line) * scan_lines_per_row() - 1;
  split_line_compare =
      _SPLIT_ROWS == 0 ? kNoLineCompare : static_cast<uint16_t>(std::min<uint32_t>(last_line_above, kNoLineCompare));
  write_line_compare(split_line_compare);
  set_panning_compatibility();

  uint16_t offset = 0;
  for (uint16_t r = 0; r < kScreenRows; ++r) {
    _SPYOFF[r] = offset;
    offset = static_cast<uint16_t>(offset + _VBPL);
  }
  offset = static_cast<uint16_t>(_SPLIT_ROWS * _VBPL);
  for (uint16_t r = 0; r < kRowTableSize; ++r) {
    _PYOFF[r] = offset;
    offset = static_cast<uint16_t>(offset + _VBPL);
  }
}

void Hide_Split() { write_line_compare(kNoLineCompare); }

void Show_Split() { write_line_compare(split_line_compare); }

ScreenRegion Split_Region() {
  return ScreenRegion{_SPYOFF.ptr(), 0, 0, static_cast<int16_t>(kScreenColumns - 1),
                      static_cast<int16_t>(_SPLIT_ROWS - 1)};
}

ScreenRegion Page_Region(int16_t page) {
  const int16_t shown = static_cast<int16_t>(kScreenRows - _SPLIT_ROWS);
  const int16_t rows = static_cast<int16_t>(_VTR < static_cast<uint16_t>(shown) ? _VTR : shown);
  return ScreenRegion{_PPOFF[page & 3], 0, 0, static_cast<int16_t>(_VBPL * 4 - 1), static_cast<int16_t>(rows - 1)};
}

void Use_Region(const ScreenRegion& region) {
  _POFF = region.rows;
  _XL = region.left;
  _YL = region.top;
  _XR = region.right;
  _YR = region.bottom;
}
