// The scan-out's loops run for every pixel or cell of a frame: each starts on
// a 64-byte boundary, so that where the linker happens to place them cannot
// cost a cycle an iteration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("align-loops=64")
#endif

#include "platform/vga/scanout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/host_cpu/host_cpu.h"
#include "platform/vga/pixel_lookup.h"

namespace pc {

namespace {

// The colours of dac as they stand; with_components fills the permute tables too.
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

// The RGB bytes of pixels row[0 .. count) into rgb, portably. With
// room_after, it may store two bytes of its own past the last pixel's, which
// the caller overwrites next.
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

constexpr bool little_endian = std::endian::native == std::endian::little;

void fill_pixels(uint8_t* rgb, int count, Rgb colour) {
  for (int x = 0; x < count; ++x, rgb += 3) {
    rgb[0] = colour.r;
    rgb[1] = colour.g;
    rgb[2] = colour.b;
  }
}

uint8_t* frame_row(Frame& out, int row) { return &out.rgb[size_t(row) * Frame::kWidth * 3]; }

void fill_frame(Frame& out, Rgb colour) { fill_pixels(out.rgb.data(), Frame::kWidth * Frame::kHeight, colour); }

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

// What every line of a frame has in common: how much of it is shown and how
// its characters are fetched.
struct LineShape {
  int visible_width;  // pixels shown, the rest of the frame's row is border
  int characters;     // cells fetched: one more than shown, for the panning shift
  int clock_shift;    // the character clock counts by 1, 2 or 4
  bool linear;        // each character is the next cell, as in byte mode
};

LineShape line_shape(const CrtcLayout& crtc) {
  LineShape shape;
  shape.visible_width = static_cast<int>(std::min<uint32_t>(Frame::kWidth, crtc.horizontal_display * 4));
  shape.characters = (shape.visible_width + 3) / 4 + 1;
  shape.clock_shift = crtc.count_by_4 ? 2 : (crtc.count_by_2 ? 1 : 0);
  shape.linear = crtc.addressing == AddressingMode::Byte && shape.clock_shift == 0 && !crtc.row_scan_as_b13 &&
                 !crtc.row_scan_as_b14;
  return shape;
}

// The CRT controller's counters as the beam goes down the frame, and the
// panning the attribute controller applies to the line.
struct Raster {
  uint32_t ma_row;              // memory address of the line's first character
  uint32_t row_scan;
  bool second_of_pair = false;  // double scan shows each line twice
  int pan;

  static Raster at_frame_start(const ScanOutSource& source) {
    return Raster{(source.start_address + source.crtc.byte_panning) & 0xFFFFu, source.crtc.preset_row_scan, false,
                  source.attribute.panning_pixels()};
  }

  // Steps past line: the next scan line of the row, or the next row; the
  // split screen starts again at address 0 after the line matching line
  // compare.
  void end_line(const CrtcLayout& crtc, const AttributeController& attribute, uint32_t line) {
    if (!crtc.double_scan || second_of_pair) {
      if (++row_scan >= crtc.scan_lines_per_row) {
        row_scan = 0;
        ma_row = (ma_row + 2u * crtc.offset) & 0xFFFFu;
      }
    }
    if (crtc.double_scan) second_of_pair = !second_of_pair;
    if (line == crtc.line_compare) {
      ma_row = 0;
      row_scan = 0;
      second_of_pair = false;
      if (attribute.panning_reset_at_line_compare()) pan = 0;
    }
  }
};

// The scan line that frame row `row` shows: with more lines than rows (the
// 400 lines of double scan) every so many lines, else one row a line.
uint32_t line_of_frame_row(int row, uint32_t lines) {
  return lines >= static_cast<uint32_t>(Frame::kHeight) ? uint32_t(row) * lines / Frame::kHeight : uint32_t(row);
}

using LineBuffer = std::array<uint8_t, 4 * 84>;

// The colour indices of the line the raster is on, from its first shown
// pixel: where they lie consecutively in the planes (byte mode) the cells
// themselves, else gathered into buffer.
const uint8_t* fetch_line(const uint32_t* planes, const CrtcLayout& crtc, const LineShape& shape, const Raster& raster,
                          LineBuffer& buffer) {
  if (shape.linear && little_endian && raster.ma_row + shape.characters <= VideoMemory::kPlaneSize) {
    // Plane 0 first in each cell is the order of the pixels.
    return reinterpret_cast<const uint8_t*>(&planes[raster.ma_row]) + raster.pan;
  }
  for (int c = 0; c < shape.characters; ++c) {
    const uint32_t ma = (raster.ma_row + (uint32_t(c) >> shape.clock_shift)) & 0xFFFFu;
    const uint32_t cell = planes[shape.linear ? ma : memory_address(crtc, ma, raster.row_scan)];
    buffer[4 * c] = static_cast<uint8_t>(cell);
    buffer[4 * c + 1] = static_cast<uint8_t>(cell >> 8);
    buffer[4 * c + 2] = static_cast<uint8_t>(cell >> 16);
    buffer[4 * c + 3] = static_cast<uint8_t>(cell >> 24);
  }
  return buffer.data() + raster.pan;
}

// One row of the frame: the line's pixels through the DAC, then the border.
// Every row but the last has room after its pixels for the portable
// lookup's overlong stores.
void show_row(const DacColours& colours, PixelLookup lookup, const uint8_t* pixels, int visible_width, Rgb border,
              Frame& out, int row) {
  uint8_t* rgb = frame_row(out, row);
  int done = 0;
  if (lookup == PixelLookup::Avx512Vbmi) done = look_up_avx512_vbmi(colours.components, pixels, visible_width, rgb);
  look_up_portably(colours, pixels + done, visible_width - done, rgb + 3 * done, row + 1 < Frame::kHeight);
  fill_pixels(rgb + 3 * visible_width, Frame::kWidth - visible_width, border);
}

// The displayed lines into the frame's rows, and border below them.
void show_lines(const ScanOutSource& source, const DacColours& colours, PixelLookup lookup, Rgb border, Frame& out) {
  const CrtcLayout& crtc = source.crtc;
  const LineShape shape = line_shape(crtc);
  const uint32_t lines = std::min(crtc.vertical_display, crtc.vertical_total);
  Raster raster = Raster::at_frame_start(source);
  LineBuffer buffer;
  int row = 0;
  for (uint32_t line = 0; line < lines && row < Frame::kHeight; ++line) {
    if (line == line_of_frame_row(row, lines)) {
      const uint8_t* pixels = fetch_line(source.memory.cells(), crtc, shape, raster, buffer);
      show_row(colours, lookup, pixels, shape.visible_width, border, out, row);
      ++row;
    }
    raster.end_line(crtc, source.attribute, line);
  }
  for (; row < Frame::kHeight; ++row) fill_pixels(frame_row(out, row), Frame::kWidth, border);
}

}  // namespace

PixelLookup best_pixel_lookup() {
  const HostCpuFeatures& cpu = host_cpu_features();
  return cpu.avx512f && cpu.avx512bw && cpu.avx512vbmi ? PixelLookup::Avx512Vbmi : PixelLookup::Portable;
}

bool scan_out_256(const ScanOutSource& source, Frame& out, PixelLookup lookup) {
  if (lookup == PixelLookup::Avx512Vbmi && best_pixel_lookup() != PixelLookup::Avx512Vbmi) lookup = PixelLookup::Portable;
  const AttributeController& attribute = source.attribute;
  if (!shows_256_colours(attribute)) return false;
  DacColours colours;
  take_dac_colours(source.dac, lookup == PixelLookup::Avx512Vbmi, colours);
  if (source.screen_off) {
    fill_frame(out, Rgb{0, 0, 0});
    return true;
  }
  const Rgb border = colours.rgb[attribute.registers().overscan];
  // While the CPU owns the attribute palette the screen shows the border colour.
  if (!attribute.palette_to_display()) {
    fill_frame(out, border);
    return true;
  }
  show_lines(source, colours, lookup, border, out);
  return true;
}

}  // namespace pc
