// The AVX-512 pixel lookup, in a file of its own so that only this kernel is
// compiled for instructions that not every host has; the scan-out calls it
// where host_cpu_features() says they are there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("align-loops=64")
#endif

#include "platform/vga/pixel_lookup.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {

#if defined(__x86_64__)
namespace {

// Where each byte of 64 pixels' 192 bytes of RGB comes from: output vector k
// (bytes 64k .. 64k + 63) takes red and green with one two-table permute and
// blue with a one-table permute over it.
struct Interleave {
  uint8_t red_green[3][64];  // pixel p's red at p, its green at 64 + p
  uint8_t blue[3][64];       // pixel p's blue at p
  uint64_t blue_bytes[3];    // the bytes that take blue
};

constexpr Interleave make_interleave() {
  Interleave t{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 64; ++i) {
      const int j = 64 * k + i;
      const auto pixel = static_cast<uint8_t>(j / 3);
      const int component = j % 3;
      t.red_green[k][i] = component == 1 ? static_cast<uint8_t>(64 + pixel) : pixel;
      t.blue[k][i] = pixel;
      if (component == 2) t.blue_bytes[k] |= uint64_t{1} << i;
    }
  return t;
}
constexpr Interleave kInterleave = make_interleave();

}  // namespace

// Each 256-entry table is four registers; the index's bit 6 picks between two
// of them in one permute, its bit 7 between two permutes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int look_up_avx512_vbmi(
    const DacColours::Components& tables, const uint8_t* row, int count, uint8_t* rgb) {
  const __m512i r0 = _mm512_load_si512(tables.red), r1 = _mm512_load_si512(tables.red + 64),
                r2 = _mm512_load_si512(tables.red + 128), r3 = _mm512_load_si512(tables.red + 192);
  const __m512i g0 = _mm512_load_si512(tables.green), g1 = _mm512_load_si512(tables.green + 64),
                g2 = _mm512_load_si512(tables.green + 128), g3 = _mm512_load_si512(tables.green + 192);
  const __m512i b0 = _mm512_load_si512(tables.blue), b1 = _mm512_load_si512(tables.blue + 64),
                b2 = _mm512_load_si512(tables.blue + 128), b3 = _mm512_load_si512(tables.blue + 192);
  __m512i red_green[3], blue[3];
  for (int k = 0; k < 3; ++k) {
    red_green[k] = _mm512_loadu_si512(kInterleave.red_green[k]);
    blue[k] = _mm512_loadu_si512(kInterleave.blue[k]);
  }
  int x = 0;
  for (; x + 64 <= count; x += 64, rgb += 192) {
    const __m512i index = _mm512_loadu_si512(row + x);
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i r = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(r0, index, r1),
                                             _mm512_permutex2var_epi8(r2, index, r3));
    const __m512i g = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(g0, index, g1),
                                             _mm512_permutex2var_epi8(g2, index, g3));
    const __m512i b = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b0, index, b1),
                                             _mm512_permutex2var_epi8(b2, index, b3));
    for (int k = 0; k < 3; ++k) {
      const __m512i rg = _mm512_permutex2var_epi8(r, red_green[k], g);
      _mm512_storeu_si512(rgb + 64 * k, _mm512_mask_permutexvar_epi8(rg, kInterleave.blue_bytes[k], blue[k], b));
    }
  }
  return x;
}
#else
int look_up_avx512_vbmi(const DacColours::Components&, const uint8_t*, int, uint8_t*) { return 0; }
#endif

}  // namespace pc
