// The ROM's 8 x 8 font: every code has a glyph of its own, and the letters
// keep their lines (capitals on rows 0-6, lower case from row 2, descenders
// on row 7).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/firmware/rom_font.h"

namespace pc {
namespace {

const uint8_t* glyph(int code) { return &kRomFont8x8[code * 8]; }

bool blank(int code) {
  for (int row = 0; row < 8; ++row)
    if (glyph(code)[row]) return false;
  return true;
}

bool row_lit(int code, int row) { return glyph(code)[row] != 0; }

TEST(RomFont, EveryCodeButZeroAndTheSpaceHasAGlyphOfItsOwn) {
  EXPECT_TRUE(blank(0x00));
  EXPECT_TRUE(blank(0x20));
  for (int code = 1; code < 256; ++code) {
    if (code == 0x20) continue;
    EXPECT_FALSE(blank(code)) << "code " << code;
    for (int other = code + 1; other < 256; ++other)
      EXPECT_NE(std::memcmp(glyph(code), glyph(other), 8), 0) << "codes " << code << " and " << other;
  }
}

TEST(RomFont, LettersKeepTheirLines) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_TRUE(row_lit(c, 0)) << c;
    EXPECT_TRUE(row_lit(c, 6)) << c;
    EXPECT_FALSE(row_lit(c, 7)) << c;
  }
  for (char c : std::string("acemnorsuvwxz")) {
    EXPECT_FALSE(row_lit(c, 0) || row_lit(c, 1)) << c;
    EXPECT_TRUE(row_lit(c, 2) && row_lit(c, 6)) << c;
  }
  for (char c : std::string("bdfhklt")) EXPECT_TRUE(row_lit(c, 0)) << c;
  for (char c : std::string("gjpqy")) EXPECT_TRUE(row_lit(c, 7)) << c;
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(row_lit(c, 0) && row_lit(c, 6) && !row_lit(c, 7)) << c;
}

TEST(RomFont, BitSevenIsTheLeftmostPixel) {
  // 'L' stands on the left, '_' lies on the bottom row, '\' runs from top left.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(glyph('L')[row] & 0xC0, 0x40) << row;
  EXPECT_EQ(glyph('_')[7], 0xFF);
  EXPECT_GT(glyph('\\')[1], glyph('\\')[5]);
  EXPECT_LT(glyph('/')[1], glyph('/')[5]);
}

TEST(RomFont, BlocksAndLinesMeetTheCellEdges) {
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(glyph(0xDB)[row], 0xFF);                       // full block
    EXPECT_EQ(glyph(0xDD)[row], 0xF0);                       // left half
    EXPECT_EQ(glyph(0xDE)[row], 0x0F);                       // right half
    EXPECT_EQ(glyph(0xDC)[row], row >= 4 ? 0xFF : 0x00);     // lower half
    EXPECT_EQ(glyph(0xDF)[row], row < 4 ? 0xFF : 0x00);      // upper half
    EXPECT_NE(glyph(0xC5)[row], 0);                          // a single cross reaches top and bottom
    EXPECT_NE(glyph(0xBA)[row], 0);                          // so does a double vertical line
  }
  // Lines leaving a cell meet the next cell's lines: horizontal ones reach
  // both side columns, and single and double lines sit where their kin do.
  EXPECT_EQ(glyph(0xC4)[3] & 0x81, 0x81);
  EXPECT_EQ(glyph(0xCD)[2], 0xFF);
  EXPECT_EQ(glyph(0xCD)[5], 0xFF);
  EXPECT_EQ(glyph(0xB3)[0], glyph(0xC5)[0]);
  EXPECT_EQ(glyph(0xBA)[0], glyph(0xCE)[0]);
  EXPECT_EQ(glyph(0xDA)[7], glyph(0xB3)[7]);
}

}  // namespace
}  // namespace pc
