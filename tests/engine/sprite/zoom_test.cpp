// The zoomed blitter against a model of its sampling. The core: destination
// pixel (i, j) shows source pixel (i * sxs / dxs, j * sys / dys), counted from
// the far end in a mirrored direction. The clipped front end: the source part
// left by the pixels cut off (counted in the mode's reading direction) is
// sampled afresh from the clipped edge at the ratio of what remains. Sources
// sit between guard bytes, so a read outside the image shows on the screen.
#include <algorithm>
#include <random>

#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

constexpr int kArea = 64;

int sampled(int i, int source, int dest, bool from_far_end) {
  const int k = i * source / dest;
  return from_far_end ? source - 1 - k : k;
}

std::vector<uint8_t> background_area() {
  std::vector<uint8_t> screen(kArea * kArea);
  for (int sy = 0; sy < kArea; ++sy)
    for (int sx = 0; sx < kArea; ++sx) screen[sy * kArea + sx] = background(sx, sy);
  return screen;
}

// The screen after the core draws xs x ys at dw x dh from (x, y).
std::vector<uint8_t> expected(const Bytes& image, int xs, int ys, int x, int y, int dw, int dh, int mode,
                              bool opaque) {
  std::vector<uint8_t> screen = background_area();
  if (mode > 3) return screen;
  for (int j = 0; j < dh; ++j)
    for (int i = 0; i < dw; ++i) {
      const int sx = x + i, sy = y + j;
      if (sx < 0 || sx >= kArea || sy < 0 || sy >= kArea) continue;
      const uint8_t colour = image[sampled(j, ys, dh, mode & 2) * xs + sampled(i, xs, dw, mode & 1)];
      if (opaque || colour != 0) screen[sy * kArea + sx] = colour;
    }
  return screen;
}

// One axis of a clipped draw: from `at`, `size` zoomed pixels of a source of
// `source`, seen through [low, high].
struct ClippedAxis {
  int first = 0, count = 0;  // the visible screen pixels
  int skip = 0, kept = 0;    // the source pixels cut off before them, and those left
};

ClippedAxis clip_axis(int at, int size, int source, int low, int high, bool from_far_end) {
  ClippedAxis a;
  a.first = std::max(at, low);
  a.count = std::min(at + size - 1, high) - a.first + 1;
  if (a.count <= 0) return a;
  const int cut = from_far_end ? at + size - a.count - a.first : a.first - at;
  a.skip = source * cut / size;
  a.kept = std::max(source * a.count / size, 1);  // a thin strip shows the pixel it starts at
  return a;
}

// The screen after ZSpr_Mode draws xs x ys at zoom zx, zy from (x, y), clipped.
std::vector<uint8_t> expected_clipped(const Bytes& image, int xs, int ys, int x, int y, int zx, int zy, int mode,
                                      bool opaque, Window clip) {
  std::vector<uint8_t> screen = background_area();
  const int dw = xs * zx >> 5, dh = ys * zy >> 5;
  if (mode > 3 || dw <= 0 || dh <= 0) return screen;
  const ClippedAxis across = clip_axis(x, dw, xs, clip.left, clip.right, mode & 1);
  const ClippedAxis down = clip_axis(y, dh, ys, clip.top, clip.bottom, mode & 2);
  if (across.count <= 0 || down.count <= 0) return screen;
  for (int j = 0; j < down.count; ++j)
    for (int i = 0; i < across.count; ++i) {
      const int sx = across.first + i, sy = down.first + j;
      if (sx < 0 || sx >= kArea || sy < 0 || sy >= kArea) continue;
      const int column = across.skip + sampled(i, across.kept, across.count, mode & 1);
      const int row = down.skip + sampled(j, down.kept, down.count, mode & 2);
      const uint8_t colour = image[row * xs + column];
      if (opaque || colour != 0) screen[sy * kArea + sx] = colour;
    }
  return screen;
}

Bytes random_image(std::mt19937& random, int count) {
  Bytes image(count);
  for (uint8_t& b : image) b = random() % 4 == 0 ? 0 : static_cast<uint8_t>(1 + random() % 0x7F);
  return image;
}

Bytes numbered(int count) {
  Bytes image(count);
  for (int i = 0; i < count; ++i) image[i] = static_cast<uint8_t>(1 + i % 0x7F);
  return image;
}

void set_window(Window w) {
  _XL = static_cast<int16_t>(w.left), _YL = static_cast<int16_t>(w.top);
  _XR = static_cast<int16_t>(w.right), _YR = static_cast<int16_t>(w.bottom);
}

// The source columns that screen row y shows from x on, for count pixels, of
// an image whose pixel values are their column numbers + 1.
std::vector<int> columns_shown(int x, int y, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(pixel(x + i, y) - 1);
  return out;
}

class Zoom : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    paint_background(kArea);
  }
};

TEST_F(Zoom, CoreShowsTheSourcePixelOfTheRatioInEveryMode) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    const int sxs = 1 + random() % 12, sys = 1 + random() % 12;
    const int dxs = 1 + random() % 40, dys = 1 + random() % 40;
    const int x = static_cast<int>(random() % 20), y = static_cast<int>(random() % 20);
    const int mode = static_cast<int>(random() % 5);
    const uint16_t copy = static_cast<uint16_t>(random() % 3);
    const Bytes image = random_image(random, sxs * sys);
    GuardedImage source(image);
    paint_background(kArea);
    pZoomSpr0123(source.image().segment(), source.image().offset(), static_cast<uint16_t>(sxs),
                 static_cast<uint16_t>(sxs), static_cast<uint16_t>(sys), _POFF[y], static_cast<uint16_t>(x), _VBPL,
                 static_cast<uint16_t>(dxs), static_cast<uint16_t>(dys), static_cast<uint16_t>(mode), copy);
    ASSERT_EQ(screen_area(kArea), expected(image, sxs, sys, x, y, dxs, dys, mode, copy == 1))
        << "trial " << trial << ": " << sxs << "x" << sys << " to " << dxs << "x" << dys << " mode " << mode;
  }
}

TEST_F(Zoom, ClippedDrawsSampleTheRemainingSourceAfreshFromTheClippedEdge) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 600; ++trial) {
    const int xs = 1 + random() % 12, ys = 1 + random() % 12;
    const int zx = 1 + random() % 160, zy = 1 + random() % 160;
    const Window clip{static_cast<int>(random() % 24), static_cast<int>(random() % 24),
                      static_cast<int>(24 + random() % 40), static_cast<int>(24 + random() % 40)};
    const int x = static_cast<int>(random() % 90) - 30, y = static_cast<int>(random() % 90) - 30;
    const int mode = static_cast<int>(random() % 5);
    COPY_MODE = static_cast<uint8_t>(random() % 3);
    const Bytes image = random_image(random, xs * ys);
    GuardedImage source(image);
    set_window(clip);
    paint_background(kArea);
    ZSpr_Mode(static_cast<int16_t>(x), static_cast<int16_t>(y), source.image(), static_cast<uint16_t>(xs),
              static_cast<uint16_t>(ys), static_cast<int16_t>(zx), static_cast<int16_t>(zy),
              static_cast<uint16_t>(mode));
    ASSERT_EQ(screen_area(kArea), expected_clipped(image, xs, ys, x, y, zx, zy, mode, COPY_MODE == 1, clip))
        << "trial " << trial << ": " << xs << "x" << ys << " at " << x << "," << y << " zoom " << zx << "," << zy
        << " mode " << mode << " window " << clip.left << "," << clip.top << "-" << clip.right << ","
        << clip.bottom;
  }
}

TEST_F(Zoom, FactorsInThirtySecondsGiveTheSizeAndTheColumnsShown) {
  GuardedImage ten(numbered(10));  // 10 x 1, pixel value = column + 1
  struct Case {
    int16_t zx;
    std::vector<int> columns;
  };
  const std::vector<Case> cases = {
      {32, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {64, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
      {16, {0, 2, 4, 6, 8}},
  };
  for (const Case& c : cases) {
    paint_background(kArea);
    ZSpr_Mode(4, 6, ten.image(), 10, 1, c.zx, 32, 0);
    EXPECT_EQ(columns_shown(4, 6, static_cast<int>(c.columns.size())), c.columns) << "zx " << c.zx;
    EXPECT_EQ(pixel(4 + static_cast<int>(c.columns.size()), 6), background(4 + static_cast<int>(c.columns.size()), 6));
    EXPECT_EQ(pixel(4, 7), background(4, 7)) << "zy 32 keeps one row";
  }
}

TEST_F(Zoom, OwnSizeDrawsWhatThePlanarBlitterDraws) {
  std::mt19937 random(3);
  const Bytes image = random_image(random, 9 * 7);
  GuardedImage source(image);
  for (const uint8_t copy : {0, 1}) {
    COPY_MODE = copy;
    paint_background(kArea);
    Spr_Mode(5, 3, source.image(), 9, 7, 0);
    const std::vector<uint8_t> planar = screen_area(kArea);
    paint_background(kArea);
    ZSpr_Mode(5, 3, source.image(), 9, 7, 32, 32, 0);
    EXPECT_EQ(screen_area(kArea), planar);
    paint_background(kArea);
    pZoomSpr0123(source.image().segment(), source.image().offset(), 9, 9, 7, _POFF[3], 5, _VBPL, 9, 7, 0, copy);
    EXPECT_EQ(screen_area(kArea), planar);
  }
}

// A 10-pixel-wide image at twice its width, 3 pixels left of the window:
// skipX 3, colSkip 1, 17 columns showing srcCols = 8 source columns, so the
// sampling restarts at the edge and source column 9 does not appear. Mirrored,
// nothing is cut off in the reading direction: it starts at column 7.
TEST_F(Zoom, ClippedColumnsRestartTheSamplingAtTheClippedEdge) {
  GuardedImage ten(numbered(10));
  set_window({10, 0, 319, 199});
  ZSpr_Mode(7, 2, ten.image(), 10, 1, 64, 32, 0);
  EXPECT_EQ(columns_shown(10, 2, 17), (std::vector<int>{1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
  ZSpr_Mode(7, 4, ten.image(), 10, 1, 64, 32, 1);
  EXPECT_EQ(columns_shown(10, 4, 17), (std::vector<int>{7, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0}));
  EXPECT_EQ(pixel(9, 4), background(9, 4));
  EXPECT_EQ(pixel(27, 4), background(27, 4));
}

// Strips narrower or lower than one zoomed source pixel at every edge, in the
// modes that read backwards too: each shows the image's own edge pixel.
TEST_F(Zoom, StripsThinnerThanOneSourcePixelShowTheImagesEdge) {
  const Bytes image = {1, 2, 3, 4, 5, 6};  // 3 x 2
  GuardedImage source(image);
  struct Case {
    int16_t x, y;
    uint16_t mode;
    uint8_t colour;  // what the visible strip shows
  };
  // At zoom 320 x 480 each source pixel is 10 x 15 screen pixels; the window
  // (10, 10)-(11, 11) sees 2 x 2 of them, at the image's bottom-right corner
  // from (-18, -18) and at its top-left corner from (10, 10).
  const std::vector<Case> cases = {
      {-18, -18, 0, 6}, {-18, -18, 1, 4}, {-18, -18, 2, 3}, {-18, -18, 3, 1},
      {10, 10, 0, 1},   {10, 10, 1, 3},   {10, 10, 2, 4},   {10, 10, 3, 6},
  };
  set_window({10, 10, 11, 11});
  for (const Case& c : cases) {
    paint_background(kArea);
    ZSpr_Mode(c.x, c.y, source.image(), 3, 2, 320, 480, c.mode);
    for (int y = 10; y <= 11; ++y)
      for (int x = 10; x <= 11; ++x) EXPECT_EQ(pixel(x, y), c.colour) << c.x << "," << c.y << " mode " << c.mode;
    EXPECT_EQ(pixel(12, 10), background(12, 10));
  }
}

TEST_F(Zoom, MapMaskIsWrittenOncePerScreenColumn) {
  GuardedImage source(numbered(12));
  pc::PortTrace trace(pc::ports());
  pZoomSpr0123(source.image().segment(), source.image().offset(), 4, 4, 3, _POFF[0], 3, _VBPL, 5, 9, 0, 0);
  const auto out = [](uint16_t port, uint8_t value) { return pc::PortAccess{pc::PortAccess::Kind::Out, port, value}; };
  std::vector<pc::PortAccess> want = {out(0x3C4, 0x02), out(0x3C5, 0x88)};  // XPos 3: plane 3 first
  for (const uint8_t mask : {0x11, 0x22, 0x44, 0x88, 0x11}) want.push_back(out(0x3C5, mask));
  EXPECT_EQ(trace.writes(), want);
}

// Sizes the accumulators cannot walk, factors of 0 or below, products that do
// not fit 16 bits, modes of 4 and above, and images wholly outside the window.
TEST_F(Zoom, WhatCannotBeDrawnDrawsNothingAndEnds) {
  GuardedImage source(numbered(16));
  const pc::FarPtr<uint8_t> image = source.image();
  pc::PortTrace trace(pc::ports());
  for (const auto& [dxs, dys] : std::vector<std::pair<uint16_t, uint16_t>>{{0, 5}, {5, 0}, {0x8000, 5}, {5, 0xFFFF}})
    pZoomSpr0123(image.segment(), image.offset(), 16, 16, 1, _POFF[0], 0, _VBPL, dxs, dys, 0, 1);
  pZoomSpr0123(image.segment(), image.offset(), 16, 0, 1, _POFF[0], 0, _VBPL, 5, 5, 0, 1);
  ZSpr_Mode(0, 0, image, 16, 1, 1, 32, 0);     // 16 / 32 of a pixel wide
  ZSpr_Mode(0, 0, image, 16, 1, 0, 32, 0);
  ZSpr_Mode(0, 0, image, 16, 1, 32, -32, 0);
  ZSpr_Mode(0, 0, image, 16, 1, 4200, 32, 0);  // 16 x 4200 would wrap to a width of 52
  ZSpr_Mode(0, 0, image, 4, 4, 16500, 16500, 0);
  ZSpr_Mode(-40, 0, image, 16, 1, 64, 32, 0);  // ends left of the window
  EXPECT_TRUE(trace.writes().empty());
  ZSpr_Mode(0, 0, image, 16, 1, 32, 32, 4);
  EXPECT_EQ(trace.writes().size(), 2u) << "the first plane, as the mode is looked at after it";
  EXPECT_EQ(screen_area(kArea), background_area());
}

}  // namespace
}  // namespace sprite_test
