#pragma once
// The scan-out's last step: a line of colour indices into RGB bytes through
// the DAC. The portable lookup (scanout.cpp) works on any host; the AVX-512
// one (pixel_lookup_avx512.cpp) gives the same bytes with byte permutes.

#include <array>
#include <cstdint>

#include "platform/vga/dac.h"

namespace pc {

struct Rgb {
  uint8_t r, g, b;
};

// The DAC's 256 colours as the lookups read them, taken through the pel mask.
struct DacColours {
  std::array<Rgb, 256> rgb;
  // Each colour as a word twice over: red, green, blue in bytes 0 to 2 in
  // memory order (left) and in bytes 3 to 5 (right), so that two pixels are
  // one OR and one 8-byte store.
  std::array<uint64_t, 256> left, right;
  // The components as three tables of bytes, for the byte permutes; filled
  // only for the AVX-512 lookup.
  struct Components {
    alignas(64) uint8_t red[256];
    alignas(64) uint8_t green[256];
    alignas(64) uint8_t blue[256];
  } components;
};

// The RGB bytes of pixels row[0 .. count) into rgb: how many it did, from the
// first on (a multiple of 64, perhaps 0). Only where the host has AVX-512F,
// BW and VBMI.
int look_up_avx512_vbmi(const DacColours::Components& components, const uint8_t* row, int count, uint8_t* rgb);

}  // namespace pc
