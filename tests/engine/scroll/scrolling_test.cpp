// Horizontal scrolling: where each frame is shown, when map columns enter the
// ring, how the ring and the map wrap, and what a column update draws.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint32_t kMapColumns = 50;
constexpr uint32_t kMapRows = 25;

// A scroller with a map of its own in memory, as MemoryInit leaves one: map
// column c holds tile (c % 200) + 1 in every cell, and tile t is filled with
// colour t.
class Scrolling : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    Vga_Plane();
    scroll_.MapX = kMapColumns;
    scroll_.MapY = kMapRows;
    scroll_.MapDataBuf = pc::far_malloc(kMapColumns * kMapRows * 2);
    scroll_.TileDataBuf = pc::far_malloc(1000 * 64);
    for (uint32_t c = 0; c < kMapColumns; ++c)
      for (uint32_t r = 0; r < kMapRows; ++r) {
        scroll_.MapDataBuf[static_cast<int32_t>((c * kMapRows + r) * 2)] = static_cast<uint8_t>(c % 200 + 1);
        scroll_.MapDataBuf[static_cast<int32_t>((c * kMapRows + r) * 2 + 1)] = 0x7F;  // high bytes are not used
      }
    for (int32_t i = 0; i < 1000 * 64; ++i) scroll_.TileDataBuf[i] = static_cast<uint8_t>(i / 64);
    scroll_.ScreenInit();
    _POFF = _PPOFF[0];
    setStAdd(*_PPOFF[0]);
  }
  void TearDown() override { scroll_.MemoryFree(); }

  // Pixel (x, y) of the virtual screen.
  static uint8_t pixel(int x, int y) {
    return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(_PYOFF[y] + (x >> 2)));
  }

  Scroll scroll_;
  int16_t x_ = 0, y_ = 0;
};

TEST_F(Scrolling, VirtualScreenIs656By390) {
  EXPECT_EQ(_VBPL, 164);
  EXPECT_EQ(_VTR, 390);
}

TEST_F(Scrolling, AtSpeedTenTheDisplayAlternatesHalvesAndMovesOnePixelAFrame) {
  const std::vector<int16_t> want = {0, 329, 2, 331, 4, 333, 6, 335, 0, 329};
  std::vector<int16_t> got;
  for (size_t i = 0; i < want.size(); ++i) {
    scroll_.LeftFromRight(10, x_, y_);
    got.push_back(x_);
    // Shown once the call returns: start address and pel panning of that x.
    EXPECT_EQ(pc::machine().vga().displayed_start_address(), x_ >> 2) << i;
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(y_, 0);
}

TEST_F(Scrolling, ColumnUpdatesComeEveryCeil71OverSpeedFrames) {
  for (const int8_t speed : {1, 5, 10, 30, 40, 70, 71, 80, 127}) {
    Scroll fresh;
    fresh.MapX = scroll_.MapX;
    fresh.MapY = scroll_.MapY;
    fresh.MapDataBuf = scroll_.MapDataBuf;
    fresh.TileDataBuf = scroll_.TileDataBuf;
    const int frames_per_column = static_cast<int>(std::ceil(71.0 / speed));
    std::vector<int> updates;
    for (int frame = 1; frame <= 3 * frames_per_column; ++frame) {
      const uint32_t before = fresh.ScrollCount;
      fresh.LeftFromRight(speed, x_, y_);
      if (fresh.ScrollCount != before) updates.push_back(frame);
    }
    EXPECT_EQ(updates, (std::vector<int>{frames_per_column, 2 * frames_per_column, 3 * frames_per_column}))
        << "speed " << int{speed};
  }
  for (int frame = 0; frame < 20; ++frame) scroll_.LeftFromRight(0, x_, y_);
  EXPECT_EQ(scroll_.ScrollCount, 0u);  // speed 0: the map stands still
  EXPECT_EQ(scroll_.WorkPage, 0);      // but the halves still take turns
}

TEST_F(Scrolling, RingWrapsAfter41UpdatesAndTheMapAfterItsWidth) {
  for (int update = 1; update <= 41; ++update) {
    scroll_.LeftFromRight(80, x_, y_);
    EXPECT_EQ(scroll_.CopyColumn, update == 41 ? 2 : 2 + 2 * update) << update;
  }
  for (uint32_t update = 42; update <= kMapColumns; ++update) scroll_.LeftFromRight(80, x_, y_);
  EXPECT_EQ(scroll_.ScrollCount, 0u);
  EXPECT_EQ(COPY_MODE, 1);  // column updates leave the opaque copy on
}

TEST_F(Scrolling, ColumnUpdateDrawsTheMapColumnTwiceIntoTheStrip) {
  scroll_.LeftFromRight(80, x_, y_);  // map column 0 (tile 1) at strip bytes 2 and 84
  for (const int x : {8, 9, 15, 8 + 328, 15 + 328})
    for (const int y : {200, 207, 375}) EXPECT_EQ(pixel(x, y), 1) << x << "," << y;
  EXPECT_EQ(pixel(8, 376), 0);  // cells 22..24 are not drawn
  // The next frame copies the window from byte 4 on into half 1: the column's
  // second copy is its pixels 320..327, just right of the display.
  scroll_.LeftFromRight(80, x_, y_);
  EXPECT_EQ(pixel(328 + 320, 24), 1);
  EXPECT_EQ(pixel(328 + 327, 199), 1);
  EXPECT_EQ(pixel(328 + 319, 24), 0);
}

TEST_F(Scrolling, RowYIsPassedThroughAndShown) {
  y_ = 8;
  scroll_.LeftFromRight(10, x_, y_);
  EXPECT_EQ(y_, 8);
  EXPECT_EQ(pc::machine().vga().displayed_start_address(), static_cast<uint16_t>(_PYOFF[8] + (x_ >> 2)));
}

TEST_F(Scrolling, RightFromLeftOnlyZeroesItsArguments) {
  x_ = 5;
  y_ = 6;
  const uint16_t shown = pc::machine().vga().displayed_start_address();
  scroll_.RightFromLeft(10, x_, y_);
  EXPECT_EQ(x_, 0);
  EXPECT_EQ(y_, 0);
  EXPECT_EQ(scroll_.WorkPage, 0);
  EXPECT_EQ(scroll_.VirX, 0);
  EXPECT_EQ(scroll_.CopyColumn, 2);
  EXPECT_EQ(pc::machine().vga().displayed_start_address(), shown);
}

}  // namespace
