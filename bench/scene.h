#pragma once
// The picture the image and sprite benchmarks work on.

#include <cstdint>
#include <vector>

#include "platform/dos.h"
#include "sprite/sprite.h"

namespace bench {

// A scene as a side-scroller's backdrop has it: a sky in bands, hills, and a
// ground of short runs and single pixels. A decoder's cost is in its runs;
// this one has about 13,000 codes for 64,000 pixels.
inline std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int hill = 100 + (x * 7 % 60 < 30 ? x * 7 % 60 : 60 - x * 7 % 60);
      uint8_t colour;
      if (y < hill) colour = static_cast<uint8_t>(16 + y / 8);            // sky bands
      else if (y < 150) colour = static_cast<uint8_t>(48 + (x / 40) % 3);  // hills
      else colour = static_cast<uint8_t>(64 + ((noise >> 24) % 4 == 0 ? (noise >> 16) % 8 : (x / 6) % 4));
      pixels[y * width + x] = colour;
    }
  return pixels;
}

// The 320 x 200 scene as a raw record, its pixels in a block of the far heap.
inline sprites scene_record() {
  const std::vector<uint8_t> pixels = picture(320, 200);
  sprites record;
  record.x = 320;
  record.y = 200;
  record.size = static_cast<uint16_t>(pixels.size() + 4);
  record.image = pc::far_malloc(static_cast<uint32_t>(pixels.size()));
  pc::far_copy_in(record.image, pixels.data(), pixels.size());
  return record;
}

}  // namespace bench
