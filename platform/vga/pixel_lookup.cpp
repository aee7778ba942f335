// The lookup loops run 64,000 times a frame: each starts on a 64-byte
// boundary, so that where the linker happens to place them cannot cost a
// cycle an iteration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("align-loops=64")
#endif

#include "platform/vga/pixel_lookup.h"

#include <bit>
#include <cstring>

namespace pc {

void take_dac_colours(const Dac& dac, bool with_components, DacColours& out) {
  for (int i = 0; i < 256; ++i) {
    const auto& e = dac.entry(static_cast<uint8_t>(i & dac.read_pel_mask()));
    const Rgb c{dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
    out.rgb[i] = c;
    out.left[i] = c.r | uint32_t{c.g} << 8 | uint32_t{c.b} << 16;
    out.right[i] = out.left[i] << 24;
    if (with_components) {
      out.components.red[i] = c.r;
      out.components.green[i] = c.g;
      out.components.blue[i] = c.b;
    }
  }
}

void look_up_portably(const DacColours& colours, const uint8_t* row, int count, uint8_t* rgb, bool room_after) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const auto& left = colours.left;
    const auto& right = colours.right;
    // Sixteen pixels a step, their indices in two words, each pair of pixels
    // one 8-byte store whose top two bytes are zero and are overwritten by
    // what follows; without room after the line, the steps stop short of the
    // last pixel.
    const int steps_end = room_after ? count : count - 1;
    for (; x + 16 <= steps_end; x += 16, rgb += 48) {
      uint64_t indices[2];
      std::memcpy(indices, row + x, 16);
      for (int half = 0; half < 2; ++half) {
        uint64_t i = indices[half];
        for (int k = 0; k < 4; ++k, i >>= 16) {
          const uint64_t pair = left[i & 0xFF] | right[(i >> 8) & 0xFF];
          std::memcpy(rgb + 24 * half + 6 * k, &pair, 8);
        }
      }
    }
    // Four pixels, 12 bytes, as one 8-byte and one 4-byte store.
    for (; x + 4 <= count; x += 4, rgb += 12) {
      const uint64_t c2 = left[row[x + 2]];
      const uint64_t first = left[row[x]] | right[row[x + 1]] | (c2 << 48);
      const auto second = static_cast<uint32_t>((c2 >> 16) | (left[row[x + 3]] << 8));
      std::memcpy(rgb, &first, 8);
      std::memcpy(rgb + 8, &second, 4);
    }
  }
  for (; x < count; ++x, rgb += 3) {
    const Rgb c = colours.rgb[row[x]];
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
  }
}

}  // namespace pc
