// Fades, mixes, grey and HSV, in integer arithmetic on 6-bit palettes.
//
// Each step computes into Temp_Pal and loads the DAC through Set_BPal or
// Set_NPal, whose retrace wait paces it: an effect of k steps takes about k
// frames. Main_Pal is never changed, so it stays the way back.
#include "palette/palette.h"

namespace {

// The blend is worked in 32 bits: for 6-bit components it is the 16-bit
// arithmetic exactly, and a component out of range (a palette file is not
// checked) still blends instead of overflowing.
uint8_t blend(uint8_t from, uint8_t to, uint8_t level) {
  int32_t difference = int32_t{to} - int32_t{from};
  int32_t share = difference * level / 255;  // truncates toward zero: rounds toward `from`
  return static_cast<uint8_t>(from + share);
}

// A step of 0 would never reach the end; such an effect shows its first level
// and then goes straight to its last.
constexpr int16_t usable_step(uint8_t step) { return step == 0 ? int16_t{256} : int16_t{step}; }

}  // namespace

void Mix(pc::FarPtr<uint8_t> from, pc::FarPtr<uint8_t> to, uint8_t level) {
  for (int32_t i = 0; i < vga::kPaletteBytes; ++i) Temp_Pal[i] = blend(from[i], to[i], level);
  Set_BPal(Temp_Pal);
}

void Mix_In(pc::FarPtr<uint8_t> to, uint8_t step) {
  const int16_t increment = usable_step(step);
  for (int16_t level = 0; level <= 255; level = static_cast<int16_t>(level + increment))
    Mix(Main_Pal, to, static_cast<uint8_t>(level));
  Mix(Main_Pal, to, 255);
}

void Mix_Out(pc::FarPtr<uint8_t> to, uint8_t step) {
  const int16_t decrement = usable_step(step);
  for (int16_t level = 255; level >= 0; level = static_cast<int16_t>(level - decrement))
    Mix(Main_Pal, to, static_cast<uint8_t>(level));
  Mix(Main_Pal, to, 0);
}

void Fade(uint8_t start, uint8_t end, uint8_t level) {
  for (int32_t i = 3 * start; i < 3 * (end + 1); ++i)
    Temp_Pal[i] = static_cast<uint8_t>(uint16_t{Main_Pal[i]} * level / 255);
  Set_NPal(start, end, Temp_Pal);
}

void Fade_In(uint8_t start, uint8_t end, uint8_t step) {
  const int16_t increment = usable_step(step);
  for (int16_t level = 0; level <= 255; level = static_cast<int16_t>(level + increment))
    Fade(start, end, static_cast<uint8_t>(level));
  Fade(start, end, 255);
}

void Fade_Out(uint8_t start, uint8_t end, uint8_t step) {
  const int16_t decrement = usable_step(step);
  for (int16_t level = 255; level >= 0; level = static_cast<int16_t>(level - decrement))
    Fade(start, end, static_cast<uint8_t>(level));
  Fade(start, end, 0);
}

void Set_Gray(uint8_t start, uint8_t end, uint8_t on) {
  if (on == 0) {
    Set_NPal(start, end, Main_Pal);
    return;
  }
  if (start > end) return;
  uint8_t grey[256] = {};
  for (int32_t i = start; i <= end; ++i) {
    uint16_t weighted = static_cast<uint16_t>(30 * Main_Pal[3 * i] + 59 * Main_Pal[3 * i + 1] + 11 * Main_Pal[3 * i + 2]);
    grey[i] = static_cast<uint8_t>(weighted / 100);
  }
  Wait_Snow();
  // One index-and-data sequence: masked, so the cycling handler cannot split it.
  pc::InterruptsOff masked;
  pc::out_byte(vga::kDacWriteIndex, start);
  for (int32_t i = start; i <= end; ++i)
    for (int component = 0; component < 3; ++component) pc::out_byte(vga::kDacData, grey[i]);
}

void RGB2HSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v) {
  uint8_t max = r, min = r;
  if (g > max) max = g;
  if (b > max) max = b;
  if (g < min) min = g;
  if (b < min) min = b;
  *s = 0;
  *h = 0;
  *v = max;
  const int16_t delta = static_cast<int16_t>(max - min);
  if (delta == 0 || max == 0) return;
  const int16_t half = static_cast<int16_t>(delta / 2);
  *s = static_cast<uint8_t>((delta * 100 + max / 2) / max);
  // Three tests in turn, each overwriting: with a shared maximum, blue wins over
  // green and green over red.
  if (r == max) *h = static_cast<uint8_t>(16 + (16 * (int16_t{g} - int16_t{b}) + half) / delta);
  if (g == max) *h = static_cast<uint8_t>(48 + (16 * (int16_t{b} - int16_t{r}) + half) / delta);
  if (b == max) *h = static_cast<uint8_t>(80 + (16 * (int16_t{r} - int16_t{g}) + half) / delta);
}

void RGB2HSV(uint8_t r, uint8_t g, uint8_t b, pc::FarPtr<uint8_t> h, pc::FarPtr<uint8_t> s, pc::FarPtr<uint8_t> v) {
  uint8_t hue = 0, saturation = 0, value = 0;
  RGB2HSV(r, g, b, &hue, &saturation, &value);
  *h = hue;
  *s = saturation;
  *v = value;
}
