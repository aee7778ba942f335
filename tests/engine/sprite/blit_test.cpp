// The planar blitter against a model of its mode table: every orientation,
// clipping at every window edge, transparency, the plane register's writes,
// and the grab back into memory.
#include <random>

#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

// Draws small images over a painted background and compares the screen, read back pixel by pixel,
// with a model that works out the same picture one pixel at a time. source_of gives the
// orientation, and expected adds the window and transparency. Tests reach the blitter either
// directly through pSprCp0_7, with position, mode and opacity as arguments, or through Spr_Mode,
// which takes its window from _XL, _YL, _XR and _YR and its opacity from COPY_MODE, so those
// globals must be set before the call.
constexpr int kArea = 48;  // the screen square the tests look at, from (0, 0)

// Source pixel (column, row) that screen pixel (i, j) of the drawn rectangle
// shows, straight from the table of modes.
void source_of(int mode, int i, int j, int xs, int ys, int& column, int& row) {
  // Modes 0 to 3 keep the axes and mirror columns, rows or both; 4 to 7 swap them, so i walks the
  // source rows. In a 5 x 3 image, mode 4 shows column 4, row 0 at the top left, and mode 5 shows
  // column 4, row 2.
  switch (mode) {
    case 0: column = i, row = j; break;
    case 1: column = xs - 1 - i, row = j; break;
    case 2: column = i, row = ys - 1 - j; break;
    case 3: column = xs - 1 - i, row = ys - 1 - j; break;
    case 4: column = xs - 1 - j, row = i; break;
    case 5: column = xs - 1 - j, row = ys - 1 - i; break;
    case 6: column = j, row = i; break;
    default: column = j, row = ys - 1 - i; break;
  }
}


// The screen as the model says it must look after the draw.
std::vector<uint8_t> expected(const Bytes& image, int xs, int ys, int x, int y, int mode, bool opaque,
                              Window clip) {
  std::vector<uint8_t> screen(kArea * kArea);
  for (int sy = 0; sy < kArea; ++sy)
    for (int sx = 0; sx < kArea; ++sx) screen[sy * kArea + sx] = background(sx, sy);
  // A turned image swaps its sides: 5 x 3 covers 3 x 5 on the screen.
  const int width = mode < 4 ? xs : ys, height = mode < 4 ? ys : xs;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const int sx = x + i, sy = y + j;
      // The window's edges are inclusive. This test also keeps the index below inside the vector,
      // since x and y can be negative.
      if (sx < clip.left || sx > clip.right || sy < clip.top || sy > clip.bottom) continue;
      int column, row;
      source_of(mode, i, j, xs, ys, column, row);
      // The source is stored row by row, so the factor is xs even when the image is drawn turned.
      const uint8_t colour = image[row * xs + column];
      if (opaque || colour != 0) screen[sy * kArea + sx] = colour;
    }
  return screen;
}

Bytes random_image(std::mt19937& random, int count) {
  Bytes image(count);
  for (uint8_t& b : image) b = random() % 3 == 0 ? 0 : static_cast<uint8_t>(1 + random() % 0x7F);
  return image;
}

class Blitter : public SpriteTest {};

TEST_F(Blitter, EveryModeShowsTheSourcePixelItsTableNames) {
  const Bytes image = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3, no two alike
  const pc::FarPtr<uint8_t> source = pc::far_malloc(static_cast<uint32_t>(image.size()));
  pc::far_copy_in(source, image.data(), image.size());
  for (int mode = 0; mode < 8; ++mode)
    for (int x = 0; x < 4; ++x) {  // every first plane
      paint_background(kArea);
      // The destination is the start of screen row 2, matching the y of 2 given to the model; the
      // closing 1 asks for an opaque copy.
      pSprCp0_7(source.segment(), source.offset(), 5, 5, 3, *_PPOFF[0] + 2 * _VBPL, static_cast<uint16_t>(x + 8),
                _VBPL, static_cast<uint16_t>(mode), 1);
      EXPECT_EQ(screen_area(kArea), expected(image, 5, 3, x + 8, 2, mode, true, {0, 0, 319, 199}))
          << "mode " << mode << " at x " << x + 8;
    }
  pc::far_free(source);
}

TEST_F(Blitter, ClippingNeverChangesWhichSourcePixelAVisiblePixelShows) {
  // The fixed seed repeats the same 400 trials on each run, so a trial number in a failure can be
  // reproduced.
  std::mt19937 random(7);
  const pc::FarPtr<uint8_t> source = pc::far_malloc(64 * 64);
  for (int trial = 0; trial < 400; ++trial) {
    const int xs = 1 + random() % 13, ys = 1 + random() % 11;
    const Bytes image = random_image(random, xs * ys);
    pc::far_copy_in(source, image.data(), image.size());
    // Left and top are 0 to 19, right and bottom 20 to 39: the window is never empty and stays
    // inside the 48 pixels compared.
    const Window clip{static_cast<int>(random() % 20), static_cast<int>(random() % 20),
                      static_cast<int>(20 + random() % 20), static_cast<int>(20 + random() % 20)};
    // The cast comes before the subtraction because random() is unsigned; the range is -10 to 33,
    // so images cross the window's edges.
    const int x = static_cast<int>(random() % 44) - 10, y = static_cast<int>(random() % 44) - 10;
    const int mode = static_cast<int>(random() % 8);
    COPY_MODE = static_cast<uint8_t>(random() % 3);
    _XL = static_cast<int16_t>(clip.left), _YL = static_cast<int16_t>(clip.top);
    _XR = static_cast<int16_t>(clip.right), _YR = static_cast<int16_t>(clip.bottom);
    paint_background(kArea);
    Spr_Mode(static_cast<int16_t>(x), static_cast<int16_t>(y), source, static_cast<uint16_t>(xs),
             static_cast<uint16_t>(ys), static_cast<uint16_t>(mode));
    ASSERT_EQ(screen_area(kArea), expected(image, xs, ys, x, y, mode, COPY_MODE == 1, clip))
        << "trial " << trial << ": " << xs << "x" << ys << " at " << x << "," << y << " mode " << mode
        << " window " << clip.left << "," << clip.top << "-" << clip.right << "," << clip.bottom;
  }
  pc::far_free(source);
}

TEST_F(Blitter, ColourZeroIsTransparentUnlessTheCopyModeIsOne) {
  const Bytes image = {0, 9, 0, 9};
  sprites record = make_record(4, 1, image);
  for (const uint8_t mode : {0, 1, 2, 0x101}) {
    COPY_MODE = static_cast<uint8_t>(mode);
    paint_background(kArea);
    Spr_Mode(4, 4, record.image, 4, 1, 0);
    EXPECT_EQ(pixel(4, 4), COPY_MODE == 1 ? 0 : background(4, 4)) << int{COPY_MODE};
    EXPECT_EQ(pixel(5, 4), 9);
  }
  Free(&record);
}

TEST_F(Blitter, PlaneRegisterIsWrittenOncePerColumnAndLeftOnTheNextPlane) {
  const Bytes image(6 * 4, 5);
  const pc::FarPtr<uint8_t> source = pc::far_malloc(24);
  pc::far_copy_in(source, image.data(), image.size());
  pc::PortTrace trace(pc::ports());
  pSprCp0_7(source.segment(), source.offset(), 6, 6, 4, *_PPOFF[0], 2, _VBPL, 4, 0);  // turned: 4 columns
  // Port 0x3C4 selects the sequencer's map mask, register 2, and 0x3C5 takes the mask. x = 2
  // starts on plane 2, bit 0x04, repeated in both nibbles as 0x44. The mask moves on after each of
  // the 4 columns, so a fifth value, 0x44 again, is left behind.
  std::vector<pc::PortAccess> want = {{pc::PortAccess::Kind::Out, 0x3C4, 0x02}, {pc::PortAccess::Kind::Out, 0x3C5, 0x44}};
  for (uint8_t mask : {0x88, 0x11, 0x22, 0x44}) want.push_back({pc::PortAccess::Kind::Out, 0x3C5, mask});
  EXPECT_EQ(trace.writes(), want);
  trace.clear();
  pSprCp0_7(source.segment(), source.offset(), 6, 0, 4, *_PPOFF[0], 2, _VBPL, 0, 0);
  pSprCp0_7(source.segment(), source.offset(), 6, 6, 4, *_PPOFF[0], 2, _VBPL, 8, 0);  // no such mode
  EXPECT_EQ(trace.writes().size(), 2u);  // only the second call's mask
  trace.clear();
  // The sprite covers x 0 to 5, so clipping leaves no column and the ports must stay untouched.
  _XL = 10;
  Spr_Mode(0, 0, source, 6, 4, 0);  // wholly left of the window
  EXPECT_TRUE(trace.writes().empty());
  pc::far_free(source);
}

TEST_F(Blitter, GrabThenOpaqueDrawLeavesTheScreenAsItWas) {
  paint_background(kArea);
  const std::vector<uint8_t> before = screen_area(kArea);
  const pc::FarPtr<uint8_t> buffer = pc::far_malloc(13 * 9);
  // Starting at x = 5 with 13 columns, plane 1 supplies four of them and the other planes three
  // each.
  GetImg(*_PPOFF[0] + 3 * _VBPL, 5, _VBPL, 13, 9, buffer.segment(), buffer.offset(), 13);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 13; ++c) ASSERT_EQ(buffer[r * 13 + c], background(5 + c, 3 + r)) << c << "," << r;
  // Flipping one bit changes each pixel, so the check after the first draw proves that drawing has
  // an effect. Flipping it again restores the grabbed bytes for the second draw.
  for (int i = 0; i < 13 * 9; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] ^ 0x40);
  pSprCp0_7(buffer.segment(), buffer.offset(), 13, 13, 9, *_PPOFF[0] + 3 * _VBPL, 5, _VBPL, 0, 1);
  EXPECT_NE(screen_area(kArea), before);
  for (int i = 0; i < 13 * 9; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] ^ 0x40);
  pSprCp0_7(buffer.segment(), buffer.offset(), 13, 13, 9, *_PPOFF[0] + 3 * _VBPL, 5, _VBPL, 0, 1);
  EXPECT_EQ(screen_area(kArea), before);
  pc::far_free(buffer);
}

}  // namespace
}  // namespace sprite_test
