// The smallest game: the planar screen, one red block on black, a moment to
// look at it, then back to text mode. Built against the installed engine; it
// includes the engine's headers as the engine's own code does.
#include <cstdio>

#include "display/display.h"
#include "input/input.h"
#include "palette/palette.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t kBlock = 1;  // the block's palette entry

void fill_block(int left, int top, int width, int height) {
  setMapMask(0x0F);  // all four planes: four pixels a byte
  for (int row = top; row < top + height; ++row)
    imgHFill(_VRAMSEG, static_cast<uint16_t>(_POFF[row] + left / 4), static_cast<uint16_t>(width / 4), kBlock);
}

}  // namespace

int main() {
  Vga_Plane();
  Set_RGB(0, 0, 0, 0);
  Set_RGB(kBlock, 63, 0, 0);
  fill_block(120, 80, 80, 40);  // x 120..199, y 80..119
  Delay(300);
  Text_Mode();
  std::printf("tiny game: a red block shown, %lu bytes of far heap free\n",
              static_cast<unsigned long>(pc::far_core_left()));
  return 0;
}
