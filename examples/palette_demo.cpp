// The palette at work: a colour ramp and a band of cycling colours on the
// planar screen, a fade in, colour cycling from the timer tick, a mix towards
// grey and back, and a fade out. Ends by itself after about ten seconds.
#include <cstdio>

#include "display/display.h"
#include "input/input.h"
#include "palette/palette.h"

namespace {

// Entries 32..47: the band that cycles; 64..223: the ramp, two columns each.
constexpr uint8_t kBandFirst = 32;
constexpr uint8_t kBandLast = 47;
constexpr uint8_t kRampFirst = 64;
constexpr int kRampEntries = 160;

pc::FarArray<uint8_t, vga::kPaletteBytes> Grey_Pal;

void set_entry(pc::FarPtr<uint8_t> pal, int entry, int r, int g, int b) {
  pal[3 * entry] = static_cast<uint8_t>(r);
  pal[3 * entry + 1] = static_cast<uint8_t>(g);
  pal[3 * entry + 2] = static_cast<uint8_t>(b);
}

// A colour of the wheel at position (0..span), fully saturated, 6-bit.
void wheel(int position, int span, int& r, int& g, int& b) {
  const int sextant = position * 6 / span;
  const int rise = (position * 6 % span) * 63 / span;
  const int fall = 63 - rise;
  switch (sextant % 6) {
    case 0: r = 63, g = rise, b = 0; break;
    case 1: r = fall, g = 63, b = 0; break;
    case 2: r = 0, g = 63, b = rise; break;
    case 3: r = 0, g = fall, b = 63; break;
    case 4: r = rise, g = 0, b = 63; break;
    default: r = 63, g = 0, b = fall; break;
  }
}

void build_colours() {
  for (int i = 0; i < vga::kPaletteBytes; ++i) Main_Pal[i] = 0;
  for (int e = 0; e <= kBandLast - kBandFirst; ++e) {
    const int level = e < 8 ? 8 + e * 7 : 63 - (e - 8) * 7;  // a bright crest that travels
    set_entry(Main_Pal, kBandFirst + e, level / 3, level / 2, level);
  }
  for (int e = 0; e < kRampEntries; ++e) {
    int r, g, b;
    wheel(e, kRampEntries, r, g, b);
    set_entry(Main_Pal, kRampFirst + e, r, g, b);
  }
  set_entry(Main_Pal, 255, 63, 63, 63);
}

// The grey that each colour of Main_Pal has, by the 30/59/11 weights.
void build_grey() {
  for (int e = 0; e < 256; ++e) {
    const int grey = (30 * Main_Pal[3 * e] + 59 * Main_Pal[3 * e + 1] + 11 * Main_Pal[3 * e + 2]) / 100;
    set_entry(Grey_Pal, e, grey, grey, grey);
  }
}

void put_pixel(int x, int row, uint8_t colour) {
  setMapMask(static_cast<uint16_t>(1 << (x & 3)));
  imgHFill(_VRAMSEG, static_cast<uint16_t>(_POFF[row] + (x >> 2)), 1, colour);
}

void draw_screen() {
  // Top: the band, 4-pixel stripes through the 16 cycling entries.
  setMapMask(0x0F);
  for (int row = 0; row < 90; ++row)
    for (int column = 0; column < 80; ++column)
      imgHFill(_VRAMSEG, static_cast<uint16_t>(_POFF[row] + column), 1,
               static_cast<uint8_t>(kBandFirst + column % 16));
  // A white rule, then the ramp: one entry for every two pixel columns.
  setMapMask(0x0F);
  for (int row = 92; row < 96; ++row) imgHFill(_VRAMSEG, _POFF[row], 80, 255);
  for (int row = 98; row < 200; ++row)
    for (int x = 0; x < 320; ++x) put_pixel(x, row, static_cast<uint8_t>(kRampFirst + x / 2));
  setMapMask(0x0F);
}

}  // namespace

int main() {
  Vga_Plane();
  build_colours();
  Fade(0, 255, 0);  // black while drawing
  draw_screen();

  Fade_In(0, 255, 4);
  Set_Cycle(kBandFirst, kBandLast, 0);
  Delay(4000);
  Restore_Cycle();  // the colours as they stopped become Main_Pal
  build_grey();
  Mix_In(Grey_Pal, 4);
  Delay(1000);
  Mix_Out(Grey_Pal, 4);
  Delay(500);
  Fade_Out(0, 255, 4);

  Text_Mode();
  std::printf("palette_demo: done\n");
  return 0;
}
