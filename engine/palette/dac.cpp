// The VGA DAC and the three palette buffers.
//
// The DAC takes an entry number at its write index (3C8) or read index (3C7);
// each access to the data port (3C9) then moves one component, red, green,
// blue, and after the third the DAC steps to the next entry by itself.
//
// The cycling handler loads the DAC from the timer interrupt. An index write
// followed by data is one sequence for the DAC, so every sequence here runs
// with interrupts masked: a tick that falls inside one would move the index
// under the main program's feet. The retrace wait comes first, with interrupts
// as the caller had them, so ticks are still taken while it waits.
#include "palette/palette.h"

namespace {

void write_entries(uint8_t first, int32_t count, pc::FarPtr<uint8_t> src) {
  pc::InterruptsOff masked;
  pc::out_byte(vga::kDacWriteIndex, first);
  for (int32_t i = 0; i < count * 3; ++i) pc::out_byte(vga::kDacData, src[i]);
}

void read_entries(uint8_t first, int32_t count, pc::FarPtr<uint8_t> dst) {
  pc::InterruptsOff masked;
  pc::out_byte(vga::kDacReadIndex, first);
  for (int32_t i = 0; i < count * 3; ++i) dst[i] = pc::in_byte(vga::kDacData);
}

}  // namespace

pc::FarArray<uint8_t, vga::kPaletteBytes> Img_Pal;
pc::FarArray<uint8_t, vga::kPaletteBytes> Main_Pal;
pc::FarArray<uint8_t, vga::kPaletteBytes> Temp_Pal;
uint8_t PALETTE_SET = 1;

void Wait_Snow() {
  while ((pc::in_byte(vga::kInputStatus1) & vga::kVerticalRetrace) == 0) {
  }
}

void Set_BPal(pc::FarPtr<uint8_t> pal) {
  Wait_Snow();
  write_entries(0, 256, pal);
}

void Get_BPal(pc::FarPtr<uint8_t> pal) {
  Wait_Snow();
  read_entries(0, 256, pal);
}

// start > end is an empty range: nothing is moved (an unchecked count would
// run the DAC index round and write far past the end of buf).
void Set_NPal(uint8_t start, uint8_t end, pc::FarPtr<uint8_t> pal) {
  if (start == 0 && end == 255) {
    Set_BPal(pal);
    return;
  }
  if (start > end) return;
  Wait_Snow();
  write_entries(start, end - start + 1, pal + 3 * start);
}

void Get_NPal(uint8_t start, uint8_t end, pc::FarPtr<uint8_t> buf) {
  if (start == 0 && end == 255) {
    Get_BPal(buf);
    return;
  }
  if (start > end) return;
  Wait_Snow();
  read_entries(start, end - start + 1, buf);
}

void Set_Palette() {
  for (int32_t i = 0; i < vga::kPaletteBytes; ++i) Main_Pal[i] = Img_Pal[i];
  Set_BPal(Img_Pal);
}

void Set_RGB(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  pc::InterruptsOff masked;
  pc::out_byte(vga::kDacWriteIndex, index);
  pc::out_byte(vga::kDacData, r);
  pc::out_byte(vga::kDacData, g);
  pc::out_byte(vga::kDacData, b);
}

void Get_RGB(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) {
  pc::InterruptsOff masked;
  pc::out_byte(vga::kDacReadIndex, index);
  *r = pc::in_byte(vga::kDacData);
  *g = pc::in_byte(vga::kDacData);
  *b = pc::in_byte(vga::kDacData);
}

void Get_RGB(uint8_t index, pc::FarPtr<uint8_t> r, pc::FarPtr<uint8_t> g, pc::FarPtr<uint8_t> b) {
  uint8_t red = 0, green = 0, blue = 0;
  Get_RGB(index, &red, &green, &blue);
  *r = red;
  *g = green;
  *b = blue;
}
