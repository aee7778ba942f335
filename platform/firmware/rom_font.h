#pragma once
// The ROM's 8 x 8 graphics font: 256 glyphs of 8 rows, bit 7 the leftmost
// pixel. The BIOS places it in ROM and points interrupt vector 43h at it.

#include <cstdint>

namespace pc {

extern const uint8_t kRomFont8x8[256 * 8];

}  // namespace pc
