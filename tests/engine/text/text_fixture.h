#pragma once
// Shared helpers of the text tests: a freshly booted PC in the planar mode
// with a patterned page 0, and a host model of the page that the expected
// drawing is made on, glyphs taken from the PC's ROM font table.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/firmware/rom_font.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"
#include "tests/support/test_machine.h"
#include "text/text.h"

namespace text_test {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Nonzero everywhere, so that a pixel cleared to 0 shows.
inline uint8_t background(int x, int y) { return static_cast<uint8_t>(0x80 | ((x * 7 + y * 13) & 0x3F)); }

inline uint16_t page_start(int page) { return *_PPOFF[page]; }

inline uint8_t pixel(int x, int y, int page = 0) {
  return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(page_start(page) + y * _VBPL + (x >> 2)));
}

inline void set_pixel(int x, int y, uint8_t colour, int page = 0) {
  pc::machine().vga().set_plane_byte(x & 3, static_cast<uint16_t>(page_start(page) + y * _VBPL + (x >> 2)), colour);
}

// Row r of glyph c of the ROM font, bit 7 the leftmost pixel.
inline uint8_t glyph_row(uint8_t c, int r) { return pc::kRomFont8x8[8 * c + r]; }

// A page as the tests expect it to look: the background pattern, and the
// drawing the design describes made on it.
struct Page {
  int width, height;
  std::vector<uint8_t> pixels;

  explicit Page(int w = kWidth, int h = kHeight) : width(w), height(h), pixels(w * h) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y) = background(x, y);
  }
  uint8_t& at(int x, int y) { return pixels[y * width + x]; }
  void put(int x, int y, uint8_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) at(x, y) = colour;
  }
  // One opaque glyph: set bits in colour, clear bits in 0, and the four
  // pixels right of it in 0 where they are still on the line.
  void opaque_glyph(uint8_t c, int x, int y, uint8_t colour) {
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) put(x + k, y + r, (glyph_row(c, r) & (0x80 >> k)) ? colour : 0);
      for (int k = 8; k < 12; ++k) put(x + k, y + r, 0);
    }
  }
  // One glyph through the byte-aligned copy at byte column b: pixel k of the
  // eight shows bit 4, 5, 6, 7, 0, 1, 2, 3; clear bits leave the page alone.
  void aligned_glyph(uint8_t c, int b, int y, uint8_t colour) {
    static constexpr int kBitOfPixel[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (glyph_row(c, r) & (1 << kBitOfPixel[k])) put(4 * b + k, y + r, colour);
  }
};

// A page of the machine against the model, naming the first pixel that differs.
inline ::testing::AssertionResult shows(const Page& expected, int page = 0) {
  int differing = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const uint8_t want = expected.pixels[y * expected.width + x], got = pixel(x, y, page);
      if (want == got) continue;
      if (differing++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got) + ", not " +
                std::to_string(want);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first " << first;
}

// Host bytes in a far-heap block of their own, zero-terminated when asked.
inline pc::FarPtr<uint8_t> far_bytes(const std::vector<uint8_t>& bytes) {
  const pc::FarPtr<uint8_t> block = pc::far_malloc(static_cast<uint32_t>(bytes.size() ? bytes.size() : 1));
  pc::far_copy_in(block, bytes.data(), bytes.size());
  return block;
}
inline pc::FarPtr<uint8_t> far_text(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return far_bytes(bytes);
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    Vga_Plane();
    COPY_MODE = 0;
    paint_page(0);
  }
  static void paint_page(int page, int width = kWidth, int height = kHeight) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set_pixel(x, y, background(x, y), page);
  }
  static uint8_t map_mask() { return pc::machine().vga().sequencer_registers().map_mask & 0x0F; }
  static uint8_t sequencer_index() { return pc::machine().vga().sequencer_registers().index; }
};

}  // namespace text_test
