// The planar screen model: video modes, the screen geometry and the row and
// page tables that all drawing looks rows up in.
#include "display/display.h"

namespace {
constexpr uint8_t kBiosVideo = 0x10;
}  // namespace

uint16_t _VRAMSEG;
uint16_t _VBPL;
uint16_t _VTR;
uint16_t _VBPP;
pc::FarArray<uint16_t, kRowTableSize> _PYOFF;
pc::FarPtr<uint16_t> _PPOFF[4];
pc::FarPtr<uint16_t> _POFF;
int16_t _XL, _YL, _XR, _YR;
uint8_t _ET3000;
uint8_t LogicFlag;

void Set_Mode(uint16_t mode) {
  pc::Regs regs;
  regs.ax = mode;
  pc::int86(kBiosVideo, regs);
}

void setMapMask(uint16_t mask) {
  pc::out_word(vga::kSequencerIndex, static_cast<uint16_t>(((mask & 0xFF) << 8) | vga::kSeqMapMask));
}

void Plane_Mode() {
  pc::out_word(vga::kSequencerIndex, 0x0604);       // Memory Mode: chain-4 and odd/even off, extended memory
  pc::out_word(vga::kCrtcIndex, 0x0014);   // Underline Location: doubleword addressing off
  pc::out_word(vga::kCrtcIndex, 0xE317);   // Mode Control: byte addressing
}

void Pack_Mode() {
  pc::out_word(vga::kSequencerIndex, 0x0E04);       // Memory Mode: chain-4 on
  pc::out_word(vga::kCrtcIndex, 0x4014);   // Underline Location: doubleword addressing on
  pc::out_word(vga::kCrtcIndex, 0xA317);   // Mode Control: word addressing
  setMapMask(15);
}

void Text_Mode() {
  setMapMask(15);
  Set_Mode(3);
}

int16_t Set_Xy(int16_t width, int16_t height) {
  setVOPL(static_cast<uint16_t>(width >> 3));
  uint16_t offset = 0;
  for (uint16_t r = 0; r < kRowTableSize; ++r) {
    _PYOFF[r] = offset;
    offset = static_cast<uint16_t>(offset + _VBPL);
  }
  // Pages beyond the table point past it, into whatever follows in the data
  // segment; no caller draws on such a page.
  for (int32_t page = 0; page < 4; ++page) _PPOFF[page] = _PYOFF.ptr() + page * height;
  _VTR = static_cast<uint16_t>(height);
  _VBPP = static_cast<uint16_t>(_VBPL * _VTR);
  return static_cast<int16_t>(_VBPL * 4);
}

void Vga_Plane() {
  Set_Mode(0x13);
  _VRAMSEG = 0xA000;
  Set_Xy(320, 200);
  _YL = 0;
  _XL = 0;
  _XR = 319;
  _YR = 199;
  _POFF = _PPOFF[0];
  Plane_Mode();
  setMapMask(15);
  for (int page = 0; page < 4; ++page) imgHFill(_VRAMSEG, *_PPOFF[page], _VBPP, 0);
}
