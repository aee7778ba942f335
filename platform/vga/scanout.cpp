// The scan-out's pixel loops run 64,000 times a frame: each starts on a 64-byte
// boundary, so that where the linker happens to place them cannot cost a cycle
// an iteration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("align-loops=64")
#endif

#include "platform/vga/scanout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {

namespace {

constexpr bool little_endian = std::endian::native == std::endian::little;

struct Rgb {
  uint8_t r, g, b;
};

void fill(Frame& out, Rgb colour) {
  for (size_t i = 0; i < out.rgb.size(); i += 3) {
    out.rgb[i] = colour.r;
    out.rgb[i + 1] = colour.g;
    out.rgb[i + 2] = colour.b;
  }
}

// The memory address the CRT controller puts out for character address ma.
inline uint16_t memory_address(const CrtcLayout& crtc, uint32_t ma, uint32_t row_scan) {
  uint32_t address;
  switch (crtc.addressing) {
    case AddressingMode::Doubleword: address = (ma << 2) | ((ma >> 12) & 3); break;
    case AddressingMode::Word: address = (ma << 1) | ((ma >> (crtc.address_wrap_b15 ? 15 : 13)) & 1); break;
    default: address = ma; break;
  }
  if (crtc.row_scan_as_b13) address = (address & ~0x2000u) | ((row_scan & 1) << 13);
  if (crtc.row_scan_as_b14) address = (address & ~0x4000u) | ((row_scan & 2) << 13);
  return static_cast<uint16_t>(address);
}

// The DAC's colours as three tables of bytes, one a component, for the
// byte permutes.
struct ComponentTables {
  alignas(64) uint8_t red[256];
  alignas(64) uint8_t green[256];
  alignas(64) uint8_t blue[256];
};

#if defined(__x86_64__)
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

// The RGB bytes of pixels row[0 .. count), 64 at a time: how many it did (a
// multiple of 64). Each 256-entry table is four registers; the index's bit 6
// picks between two of them in one permute, its bit 7 between two permutes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int lookup_avx512_vbmi(const ComponentTables& tables,
                                                                               const uint8_t* row, int count,
                                                                               uint8_t* rgb) {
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

bool host_has_avx512_vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}
#else
int lookup_avx512_vbmi(const ComponentTables&, const uint8_t*, int, uint8_t*) { return 0; }
bool host_has_avx512_vbmi() { return false; }
#endif

}  // namespace

PixelLookup best_pixel_lookup() {
  static const PixelLookup best = host_has_avx512_vbmi() ? PixelLookup::Avx512Vbmi : PixelLookup::Portable;
  return best;
}

bool scan_out_256(const ScanOutSource& source, Frame& out, PixelLookup lookup) {
  if (lookup == PixelLookup::Avx512Vbmi && best_pixel_lookup() != PixelLookup::Avx512Vbmi) lookup = PixelLookup::Portable;
  const AttributeController& attribute = source.attribute;
  if (!shows_256_colours(attribute)) return false;

  // Each colour as a word twice over: red, green, blue in its bytes 0 to 2 in
  // memory order, and in its bytes 3 to 5, so that two pixels are one OR.
  std::array<Rgb, 256> lut;
  std::array<uint64_t, 256> left, right;
  ComponentTables components;
  for (int i = 0; i < 256; ++i) {
    const auto& e = source.dac.entry(static_cast<uint8_t>(i & source.dac.read_pel_mask()));
    lut[i] = Rgb{dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
    left[i] = lut[i].r | uint32_t{lut[i].g} << 8 | uint32_t{lut[i].b} << 16;
    right[i] = left[i] << 24;
    if (lookup == PixelLookup::Avx512Vbmi) {
      components.red[i] = lut[i].r;
      components.green[i] = lut[i].g;
      components.blue[i] = lut[i].b;
    }
  }
  if (source.screen_off) {
    fill(out, Rgb{0, 0, 0});
    return true;
  }
  const Rgb border = lut[attribute.registers().overscan];
  // While the CPU owns the attribute palette the screen shows the border colour.
  if (!attribute.palette_to_display()) {
    fill(out, border);
    return true;
  }

  const CrtcLayout& crtc = source.crtc;
  const uint32_t* const planes = source.memory.cells();
  const uint32_t lines = std::min(crtc.vertical_display, crtc.vertical_total);
  const int visible_width = static_cast<int>(std::min<uint32_t>(Frame::kWidth, crtc.horizontal_display * 4));
  const int characters = (visible_width + 3) / 4 + 1;  // one more for the panning shift
  const uint32_t row_step = 2u * crtc.offset;
  const int clock_shift = crtc.count_by_4 ? 2 : (crtc.count_by_2 ? 1 : 0);
  const bool linear = crtc.addressing == AddressingMode::Byte && clock_shift == 0 && !crtc.row_scan_as_b13 &&
                      !crtc.row_scan_as_b14;

  uint32_t ma_row = (source.start_address + crtc.byte_panning) & 0xFFFFu;
  uint32_t row_scan = crtc.preset_row_scan;
  bool second_of_pair = false;  // double scan shows each line twice
  int pan = attribute.panning_pixels();

  std::array<uint8_t, 4 * 84> pixels;
  int next_row = 0;
  for (uint32_t line = 0; line < lines && next_row < Frame::kHeight; ++line) {
    const uint32_t shown_line =
        lines >= static_cast<uint32_t>(Frame::kHeight) ? uint32_t(next_row) * lines / Frame::kHeight : uint32_t(next_row);
    if (shown_line == line) {
      const uint8_t* row;
      if (linear && little_endian && ma_row + characters <= VideoMemory::kPlaneSize) {
        // Byte mode: the row is consecutive cells, plane 0 first in each, which
        // is the order of the pixels.
        row = reinterpret_cast<const uint8_t*>(&planes[ma_row]) + pan;
      } else {
        for (int c = 0; c < characters; ++c) {
          const uint32_t ma = (ma_row + (uint32_t(c) >> clock_shift)) & 0xFFFFu;
          const uint32_t cell = planes[linear ? ma : memory_address(crtc, ma, row_scan)];
          pixels[4 * c] = static_cast<uint8_t>(cell);
          pixels[4 * c + 1] = static_cast<uint8_t>(cell >> 8);
          pixels[4 * c + 2] = static_cast<uint8_t>(cell >> 16);
          pixels[4 * c + 3] = static_cast<uint8_t>(cell >> 24);
        }
        row = pixels.data() + pan;
      }
      uint8_t* rgb = &out.rgb[size_t(next_row) * Frame::kWidth * 3];
      int x = 0;
      if (lookup == PixelLookup::Avx512Vbmi) {
        x = lookup_avx512_vbmi(components, row, visible_width, rgb);
        rgb += 3 * x;
      }
      if constexpr (little_endian) {
        // Sixteen pixels a step, their indices in two words, each pair of
        // pixels one 8-byte store. A store's top two bytes are zero and what
        // follows overwrites them: the next pair, the border or the next row;
        // only on the frame's last row would they fall past the frame, so its
        // steps stop short of the last pixel.
        const int steps_end = next_row + 1 < Frame::kHeight ? visible_width : visible_width - 1;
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
        for (; x + 4 <= visible_width; x += 4, rgb += 12) {
          const uint64_t c2 = left[row[x + 2]];
          const uint64_t first = left[row[x]] | right[row[x + 1]] | (c2 << 48);
          const auto second = static_cast<uint32_t>((c2 >> 16) | (left[row[x + 3]] << 8));
          std::memcpy(rgb, &first, 8);
          std::memcpy(rgb + 8, &second, 4);
        }
      }
      for (; x < visible_width; ++x, rgb += 3) {
        const Rgb c = lut[row[x]];
        rgb[0] = c.r;
        rgb[1] = c.g;
        rgb[2] = c.b;
      }
      for (int x = visible_width; x < Frame::kWidth; ++x) {
        rgb[0] = border.r;
        rgb[1] = border.g;
        rgb[2] = border.b;
        rgb += 3;
      }
      ++next_row;
    }

    if (!crtc.double_scan || second_of_pair) {
      if (++row_scan >= crtc.scan_lines_per_row) {
        row_scan = 0;
        ma_row = (ma_row + row_step) & 0xFFFFu;
      }
    }
    if (crtc.double_scan) second_of_pair = !second_of_pair;
    // The split screen: the line after the one matching line compare starts
    // again at address 0.
    if (line == crtc.line_compare) {
      ma_row = 0;
      row_scan = 0;
      second_of_pair = false;
      if (attribute.panning_reset_at_line_compare()) pan = 0;
    }
  }
  for (; next_row < Frame::kHeight; ++next_row) {
    uint8_t* rgb = &out.rgb[size_t(next_row) * Frame::kWidth * 3];
    for (int x = 0; x < Frame::kWidth; ++x, rgb += 3) {
      rgb[0] = border.r;
      rgb[1] = border.g;
      rgb[2] = border.b;
    }
  }
  return true;
}

}  // namespace pc
