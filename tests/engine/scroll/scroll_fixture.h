#pragma once
// Shared helpers of the scroller tests: a freshly booted PC, a directory of
// the test's own as the current directory, and map files built byte by byte
// from the format's offsets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "scroll/scroll.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"

namespace scroll_test {

inline std::string long_bytes(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

// A 13-byte name field: the text, then zero bytes.
inline std::string name_field(const std::string& text) {
  std::string out = text.substr(0, 13);
  out.resize(13, '\0');
  return out;
}

inline std::string header(const std::string& name, uint32_t map_x, uint32_t map_y, uint8_t tile_size = 8,
                          uint32_t tile_number = 1000) {
  return name_field(name) + name_field("") + long_bytes(map_x) + long_bytes(map_y) +
         std::string(1, static_cast<char>(tile_size)) + long_bytes(tile_number);
}

// Cell (c, r): column and row in its low byte and high byte, so that every
// cell of a map of up to 256 x 256 is told apart.
inline uint16_t cell_value(uint32_t c, uint32_t r) { return static_cast<uint16_t>((c & 0xFF) | (r & 0xFF) << 8); }

// Tile byte i of tile t.
inline uint8_t tile_byte(uint32_t t, uint32_t i) { return static_cast<uint8_t>(t * 7 + i * 3 + (t >> 8)); }

inline uint8_t palette_byte(uint32_t i) { return static_cast<uint8_t>((i * 5 + 1) & 0x3F); }

// The attribute section holds this byte throughout: a loader that took any
// of it for tiles or palette would show it.
constexpr char kAttributeByte = '\xEE';

// A whole map file: cells row by row, 1000 tiles, attributes, palette.
inline std::string map_file(uint32_t map_x, uint32_t map_y, const std::string& name = "TEST",
                            uint32_t tile_number = 1000) {
  std::string out = header(name, map_x, map_y, 8, tile_number);
  for (uint32_t r = 0; r < map_y; ++r)
    for (uint32_t c = 0; c < map_x; ++c) {
      const uint16_t v = cell_value(c, r);
      out.push_back(static_cast<char>(v & 0xFF));
      out.push_back(static_cast<char>(v >> 8));
    }
  for (uint32_t t = 0; t < 1000; ++t)
    for (uint32_t i = 0; i < 64; ++i) out.push_back(static_cast<char>(tile_byte(t, i)));
  out.append(size_t{map_x} * map_y * 4, kAttributeByte);
  for (uint32_t i = 0; i < 768; ++i) out.push_back(static_cast<char>(palette_byte(i)));
  return out;
}

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    heap_at_start_ = pc::far_core_left();
    scratch_.emplace("scroll-test");
  }
  void TearDown() override { scratch_.reset(); }

  static std::string contents(const std::string& file) { return pc::testing::file_contents(file); }
  static void write_file(const std::string& file, const std::string& bytes) { pc::testing::write_file(file, bytes); }

  uint32_t heap_at_start_ = 0;

 private:
  std::optional<pc::testing::ScratchDirectory> scratch_;
};

}  // namespace scroll_test
