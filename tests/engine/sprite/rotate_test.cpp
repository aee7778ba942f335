// The rotated blitter against a closed form of its walk: after i steps right
// and j steps down from the box's top-left corner the source position is
//   U = U0 + sx * (i * cstep / 8192) - sy * (j * sstep / 8192),
//   V = V0 + sy * (i * sstep / 8192) + sx * (j * cstep / 8192),
// and a clip window only leaves pixels out. Also the sine table against the
// sine itself.
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>

#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

constexpr int kArea = 128;  // the square of page 0 the tests look at

int halved(int v) { return v / 2; }  // toward zero, as the walk's divisions

// |cos a| and |sin a| in 8192ths from the sine table, and their signs.
struct Quadrant {
  int c, s, sx, sy;
};
Quadrant quadrant(int a) {
  if (a <= 90) return {SIN_TABLE[90 - a], SIN_TABLE[a], 1, 1};
  if (a <= 180) return {SIN_TABLE[a - 90], SIN_TABLE[180 - a], -1, 1};
  if (a <= 270) return {SIN_TABLE[270 - a], SIN_TABLE[a - 180], -1, -1};
  return {SIN_TABLE[a - 270], SIN_TABLE[360 - a], 1, -1};
}

// Screen pixel -> source pixel (column, row) for the whole, unclipped box.
std::map<std::pair<int, int>, std::pair<int, int>> model(int x, int y, int xs, int ys, int angle) {
  const int scale = angle / 16 + 8;
  const auto [c, s, sx, sy] = quadrant(angle % 360);
  const int c64 = c >> 7, s64 = s >> 7;
  int bw = ((c64 * xs) >> 6) + ((s64 * ys) >> 6), bh = ((s64 * xs) >> 6) + ((c64 * ys) >> 6);
  const int u0 = halved(xs - sx * ((c64 * bw) >> 6) + sy * ((s64 * bh) >> 6));
  const int v0 = halved(ys - sy * ((s64 * bw) >> 6) - sx * ((c64 * bh) >> 6));
  bw = bw * scale >> 5, bh = bh * scale >> 5;
  const int cstep = c / scale * 32, sstep = s / scale * 32;
  const int left = x - halved(bw), top = y - halved(bh);
  std::map<std::pair<int, int>, std::pair<int, int>> out;
  for (int i = 0; i < bw; ++i)
    for (int j = 0; j < bh; ++j) {
      const int u = u0 + sx * (i * cstep / 8192) - sy * (j * sstep / 8192);
      const int v = v0 + sy * (i * sstep / 8192) + sx * (j * cstep / 8192);
      if (u >= 0 && u < xs && v >= 0 && v < ys) out[{left + i, top + j}] = {u, v};
    }
  return out;
}

std::vector<uint8_t> expected(const Bytes& image, int xs, int ys, int x, int y, int angle, Window clip) {
  std::vector<uint8_t> screen(kArea * kArea);
  for (int sy = 0; sy < kArea; ++sy)
    for (int sx = 0; sx < kArea; ++sx) screen[sy * kArea + sx] = background(sx, sy);
  for (const auto& [at, source] : model(x, y, xs, ys, angle)) {
    const auto [sx, sy] = at;
    if (sx < clip.left || sx > clip.right || sy < clip.top || sy > clip.bottom) continue;
    if (sx < 0 || sx >= kArea || sy < 0 || sy >= kArea) continue;
    const uint8_t colour = image[source.second * xs + source.first];
    if (colour != 0) screen[sy * kArea + sx] = colour;
  }
  return screen;
}

// An 8 x 4 image with no colour 0 and no two pixels alike.
Bytes eight_by_four() {
  Bytes image(32);
  for (int i = 0; i < 32; ++i) image[i] = static_cast<uint8_t>(1 + i);
  return image;
}
uint8_t colour_of(int column, int row) { return static_cast<uint8_t>(1 + row * 8 + column); }

void set_window(Window w) {
  _XL = static_cast<int16_t>(w.left), _YL = static_cast<int16_t>(w.top);
  _XR = static_cast<int16_t>(w.right), _YR = static_cast<int16_t>(w.bottom);
}

class Rotation : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    LogicFlag = 0;
    paint_background(kArea);
  }
  void TearDown() override {
    LogicFlag = 0;
    SpriteTest::TearDown();
  }
};

TEST(SineTable, EveryEntryIsTheRoundedSineIn8192ths) {
  for (int d = 0; d <= 90; ++d)
    EXPECT_EQ(SIN_TABLE[d], std::lround(8192.0 * std::sin(d * std::numbers::pi / 180.0))) << d << " degrees";
}

TEST(SineTable, QuadrantsGiveTheCosineAndSineOfEveryWholeDegree) {
  for (int a = 0; a < 360; ++a) {
    const Quadrant q = quadrant(a);
    const double radians = a * std::numbers::pi / 180.0;
    EXPECT_NEAR(q.sx * q.c, 8192.0 * std::cos(radians), 0.5) << a << " degrees";
    EXPECT_NEAR(q.sy * q.s, 8192.0 * std::sin(radians), 0.5) << a << " degrees";
  }
}

// The 8 x 4 image at (100, 100): the box, and the source pixel of every
// screen pixel drawn.
TEST_F(Rotation, SamplesAtTheAnglesThatShowTheWalk) {
  struct Case {
    int16_t angle;
    std::map<std::pair<int, int>, std::pair<int, int>> drawn;
  };
  std::map<std::pair<int, int>, std::pair<int, int>> one_to_one;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 3; ++j) one_to_one[{97 + i, 99 + j}] = {i, j};  // 360: 7 x 3 at (97, 99)
  const std::vector<Case> cases = {
      {0, {{{99, 100}, {0, 0}}, {{100, 100}, {4, 0}}}},      // scale 8: a 2 x 1 box
      {90, {{{100, 100}, {6, 0}}, {{100, 101}, {4, 0}}}},    // scale 13: a 1 x 3 box at (100, 99)
      {360, one_to_one},
  };
  GuardedImage source(eight_by_four());
  for (const Case& c : cases) {
    paint_background(kArea);
    Rot_Mode(100, 100, source.image(), 8, 4, c.angle);
    std::vector<uint8_t> want(kArea * kArea);
    for (int y = 0; y < kArea; ++y)
      for (int x = 0; x < kArea; ++x) want[y * kArea + x] = background(x, y);
    for (const auto& [at, from] : c.drawn) want[at.second * kArea + at.first] = colour_of(from.first, from.second);
    EXPECT_EQ(screen_area(kArea), want) << "angle " << c.angle;
  }
}

TEST_F(Rotation, NinetyDegreesAtScale36RunsTheTopRowUpTheLeftEdge) {
  GuardedImage source(eight_by_four());
  Rot_Mode(100, 100, source.image(), 8, 4, 450);
  // The box is 4 x 9 at (98, 96); its left column shows row 0 from the
  // bottom upwards, columns 1 to 7, and nothing above them.
  for (int column = 1; column <= 7; ++column) EXPECT_EQ(pixel(98, 105 - column), colour_of(column, 0)) << column;
  EXPECT_EQ(pixel(98, 97), background(98, 97));
  EXPECT_EQ(pixel(98, 96), background(98, 96));
  int drawn = 0;
  for (int y = 90; y < 112; ++y)
    for (int x = 90; x < 112; ++x)
      if (pixel(x, y) != background(x, y)) {
        ++drawn;
        EXPECT_TRUE(x >= 98 && x < 102 && y >= 96 && y < 105) << x << "," << y << " outside the box";
      }
  EXPECT_EQ(drawn, 28);
}

TEST_F(Rotation, SevenHundredTwentyDegreesFillsTheBoxRepeatingSomeSourcePixels) {
  GuardedImage source(eight_by_four());
  Rot_Mode(100, 100, source.image(), 8, 4, 720);  // scale 53: 13 x 6 at (94, 97)
  std::set<uint8_t> colours;
  for (int y = 90; y < 112; ++y)
    for (int x = 86; x < 114; ++x) {
      const bool inside = x >= 94 && x < 107 && y >= 97 && y < 103;
      EXPECT_EQ(pixel(x, y) != background(x, y), inside) << x << "," << y;
      if (inside) colours.insert(pixel(x, y));
    }
  EXPECT_LT(colours.size(), 13u * 6u);
  EXPECT_EQ(pixel(94, 97), colour_of(0, 0));
}

TEST_F(Rotation, ClippingNeverChangesWhichSourcePixelAVisiblePixelShows) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 400; ++trial) {
    const int xs = 1 + random() % 14, ys = 1 + random() % 14;
    Bytes image(xs * ys);
    for (uint8_t& b : image) b = random() % 4 == 0 ? 0 : static_cast<uint8_t>(1 + random() % 0x7F);
    const int angle = static_cast<int>(random() % 1100);
    const Window clip{static_cast<int>(random() % 50), static_cast<int>(random() % 50),
                      static_cast<int>(50 + random() % 78), static_cast<int>(50 + random() % 78)};
    const int x = static_cast<int>(random() % 160) - 16, y = static_cast<int>(random() % 160) - 16;
    COPY_MODE = static_cast<uint8_t>(random() % 2);  // never makes colour 0 opaque here
    GuardedImage source(image);
    set_window(clip);
    paint_background(kArea);
    Rot_Mode(static_cast<int16_t>(x), static_cast<int16_t>(y), source.image(), static_cast<uint16_t>(xs),
             static_cast<uint16_t>(ys), static_cast<int16_t>(angle));
    ASSERT_EQ(screen_area(kArea), expected(image, xs, ys, x, y, angle, clip))
        << "trial " << trial << ": " << xs << "x" << ys << " at " << x << "," << y << " angle " << angle
        << " window " << clip.left << "," << clip.top << "-" << clip.right << "," << clip.bottom;
  }
}

TEST_F(Rotation, MapMaskIsWrittenByTheFirstPixelOfEachColumnAndLeftOnTheLast) {
  GuardedImage source(eight_by_four());
  pc::PortTrace trace(pc::ports());
  Rot_Mode(100, 100, source.image(), 8, 4, 720);  // 13 columns from x = 94
  std::vector<pc::PortAccess> want = {{pc::PortAccess::Kind::Out, 0x3C4, 0x02}};
  for (int x = 94; x < 107; ++x)
    want.push_back({pc::PortAccess::Kind::Out, 0x3C5, static_cast<uint8_t>(0x11 << (x & 3))});
  EXPECT_EQ(trace.writes(), want);
}

// A box taller than the rows that go to the screen in one piece, drawn once
// in pieces and once pixel by pixel (LogicFlag with the replace function).
TEST_F(Rotation, TallColumnsDrawTheSameInPiecesAsPixelByPixel) {
  Bytes image(4 * 300);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(1 + i % 200);
  GuardedImage source(image);
  set_window({0, 0, 319, 799});  // all four pages of page 0's plane memory
  const auto column_strip = [] {
    std::vector<uint8_t> out;
    for (int y = 0; y < 800; ++y)
      for (int x = 150; x < 171; ++x)
        out.push_back(pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(y * _VBPL + (x >> 2))));
    return out;
  };
  Rot_Mode(160, 400, source.image(), 4, 300, 1080);  // scale 75: a 9 x 703 box
  const std::vector<uint8_t> in_pieces = column_strip();
  Vga_Plane();
  set_window({0, 0, 319, 799});
  LogicFlag = 1;
  Rot_Mode(160, 400, source.image(), 4, 300, 1080);
  EXPECT_EQ(column_strip(), in_pieces);
  // The box spans rows 49 to 751.
  EXPECT_EQ(in_pieces[48 * 21 + 10], 0);
  EXPECT_NE(in_pieces[49 * 21 + 10], 0);
  EXPECT_NE(in_pieces[751 * 21 + 10], 0);
  EXPECT_EQ(in_pieces[752 * 21 + 10], 0);
}

TEST_F(Rotation, XorWithLogicFlagUndoesItself) {
  GuardedImage source(eight_by_four());
  const std::vector<uint8_t> before = screen_area(kArea);
  setFunction(0, vga::kFunctionXor, 0);
  LogicFlag = 1;
  Rot_Mode(60, 60, source.image(), 8, 4, 500);
  EXPECT_NE(screen_area(kArea), before);
  Rot_Mode(60, 60, source.image(), 8, 4, 500);
  setFunction(0, vga::kFunctionReplace, 0);
  EXPECT_EQ(screen_area(kArea), before);
}

TEST_F(Rotation, ColourZeroIsNeverDrawnWhateverTheCopyMode) {
  const Bytes holes = {0, 9, 0, 9, 0, 9, 0, 9};
  GuardedImage source(holes);
  COPY_MODE = 1;
  Rot_Mode(40, 40, source.image(), 4, 2, 400);  // 32/32, turned 25 degrees
  int drawn = 0;
  for (int y = 30; y < 50; ++y)
    for (int x = 30; x < 50; ++x)
      if (pixel(x, y) != background(x, y)) {
        EXPECT_EQ(pixel(x, y), 9);
        ++drawn;
      }
  EXPECT_GT(drawn, 0);
}

// A negative angle, sizes whose 16-bit products would overflow, a box wholly
// outside the window: no pixel and no port write.
TEST_F(Rotation, WhatCannotBeDrawnSafelyDrawsNothing) {
  const Bytes big(300 * 212, 7);
  GuardedImage wide(big);
  GuardedImage small(eight_by_four());
  pc::PortTrace trace(pc::ports());
  Rot_Mode(60, 60, small.image(), 8, 4, -16);
  Rot_Mode(60, 60, wide.image(), 300, 212, 0);      // 64 x 512 does not fit
  Rot_Mode(60, 60, wide.image(), 300, 211, 32767);  // a 300-pixel side at scale 2055
  Rot_Mode(60, 60, small.image(), 0, 4, 400);
  set_window({0, 0, 50, 50});
  Rot_Mode(100, 60, small.image(), 8, 4, 400);
  Rot_Mode(60, 100, small.image(), 8, 4, 400);
  EXPECT_TRUE(trace.writes().empty());
  set_window({0, 0, 319, 199});
  paint_background(kArea);
  const std::vector<uint8_t> before = screen_area(kArea);
  Rot_Mode(60, 60, wide.image(), 300, 211, 0);  // 64 x 511 just fits
  EXPECT_NE(screen_area(kArea), before);
}

}  // namespace
}  // namespace sprite_test
