// Pixels, fills and bars against a model of the screen, the Map Mask writes
// they make, and the logical functions through LogicFlag.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using pc::PortAccess;

// Draws pixels, fills and bars on a known background and compares the top left corner of page 0
// with a model built in ordinary memory. painted makes the model of the background, paint stores a
// model in the planes, and screen reads the planes back into the same row by row layout. A
// PortTrace around the calls shows which Map Mask values were written, or that clipped and empty
// shapes wrote none. The fixture repaints the corner for each test, after Vga_Plane has set the
// line width that the offsets depend on.
constexpr int kWidth = 48;  // the part of page 0 the tests look at
constexpr int kHeight = 32;
constexpr uint8_t kColour = 0x5A;

PortAccess out(uint16_t port, uint8_t value) { return PortAccess{PortAccess::Kind::Out, port, value}; }

// The top bit stays clear, so OR with 0x80 changes every pixel of the background.
uint8_t background(int x, int y) { return static_cast<uint8_t>((x * 5 + y * 11) & 0x7F); }

uint8_t pixel(int x, int y) {
  // Four neighbouring pixels share one offset, one in each plane: pixel (7, 3) is plane 3 at 3 x
  // 80 + 1 = 241.
  return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(y * _VBPL + (x >> 2)));
}

using Screen = std::vector<uint8_t>;

Screen painted() {
  Screen s(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) s[y * kWidth + x] = background(x, y);
  return s;
}

Screen screen() {
  Screen s(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) s[y * kWidth + x] = pixel(x, y);
  return s;
}

void paint(const Screen& s) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pc::machine().vga().set_plane_byte(x & 3, static_cast<uint16_t>(y * _VBPL + (x >> 2)), s[y * kWidth + x]);
}

// Both corners are included and nothing is clipped, so they must lie inside the kWidth by kHeight
// corner and be given in rising order.
Screen with_rectangle(int x1, int y1, int x2, int y2, uint8_t colour) {
  Screen s = painted();
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s[y * kWidth + x] = colour;
  return s;
}

std::vector<uint8_t> map_mask_values(const std::vector<PortAccess>& writes) {
  std::vector<uint8_t> out;
  for (const PortAccess& w : writes)
    if (w.port == vga::kSequencerData) out.push_back(w.value);
  return out;
}

class Pixels : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    LogicFlag = 0;
    Vga_Plane();
    paint(painted());
  }
  // Runs even when an assertion ends the test early, so a flag left at 1 cannot reach later tests.
  void TearDown() override { LogicFlag = 0; }
};

TEST_F(Pixels, PutSelectsThePlaneOfItsColumnAndWritesOneByte) {
  pc::PortTrace trace(pc::ports());
  Pix_Put(_POFF[3], 7, 0x1C5);
  // Column 7 is in plane 3, hence mask 1 << 3 = 0x08.
  EXPECT_EQ(trace.writes(), (std::vector<PortAccess>{out(0x3C4, 0x02), out(0x3C5, 0x08)}));
  Screen want = painted();
  want[3 * kWidth + 7] = 0xC5;  // only the colour's low byte
  EXPECT_EQ(screen(), want);
}

TEST_F(Pixels, GetReadsBackWhatPutWroteThroughReadMapSelect) {
  // Four columns in a row, one for each plane, with the values 0xA4 to 0xA7.
  for (int x = 20; x < 24; ++x) Pix_Put(_POFF[5], static_cast<uint16_t>(x), static_cast<uint16_t>(0x90 + x));
  pc::PortTrace trace(pc::ports());
  for (int x = 20; x < 24; ++x) EXPECT_EQ(Get_Pix(_POFF[5], static_cast<uint16_t>(x)), 0x90 + x);
  EXPECT_EQ(Get_Pix(_POFF[6], 21), background(21, 6));
  EXPECT_EQ(trace.writes().back(), out(0x3CF, 1)) << "Read Map Select left on the plane read";
}

TEST_F(Pixels, ClippedPutDrawsOnTheWindowEdgesAndNothingBeyond) {
  _XL = 4, _YL = 3, _XR = 30, _YR = 20;
  pc::PortTrace trace(pc::ports());
  // Four points one step outside each edge of the window, and one with negative coordinates, which
  // must not be taken for large unsigned ones.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 10}, {31, 10}, {10, 2}, {10, 21}, {-1, -1}})
    CPut_Pixel(static_cast<int16_t>(x), static_cast<int16_t>(y), kColour);
  EXPECT_TRUE(trace.writes().empty());
  EXPECT_EQ(screen(), painted());
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 3}, {30, 3}, {4, 20}, {30, 20}})
    CPut_Pixel(static_cast<int16_t>(x), static_cast<int16_t>(y), kColour);
  Screen want = painted();
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 3}, {30, 3}, {4, 20}, {30, 20}})
    want[y * kWidth + x] = kColour;
  EXPECT_EQ(screen(), want);
}

// Every first and last plane, one byte and several, against the model; and
// the Map Mask values in the order written.
TEST_F(Pixels, FillCoversExactlyItsColumnsWithAtMostFourMaskWrites) {
  struct Case {
    int x1, x2;
    std::vector<uint8_t> masks;
  };
  // Masks come in the order left edge, right edge, middle, and only their low four bits select
  // planes. For 1 to 14, 0x1E enables planes 1 to 3 of byte 0, 0x87 planes 0 to 2 of byte 3, and
  // 0x0F all planes between. With no middle, 0x0F is still written last; a fill inside one byte
  // writes just the two edge masks ANDed, such as 0x1E & 0x87 = 0x06.
  const std::vector<Case> cases = {
      {5, 6, {0x1E & 0x87}},           // one byte: planes 1 and 2
      {3, 4, {0x78, 0xE1, 0x0F}},      // plane 3 of byte 0, plane 0 of byte 1, no middle
      {0, 15, {0x0F, 0x0F, 0x0F}},     // ends with all planes, bytes 1 and 2 between
      {1, 14, {0x1E, 0x87, 0x0F}},
      {2, 33, {0x3C, 0xC3, 0x0F}},     // an odd middle of 7 bytes
      {7, 40, {0x78, 0xE1, 0x0F}},     // an even middle of 8
      {12, 12, {0x0F & 0xE1}},
      {15, 15, {0x78 & 0x0F}},
  };
  for (const Case& c : cases) {
    // Painted before the trace opens, so that each case starts from the background and its trace
    // holds the fill alone.
    paint(painted());
    pc::PortTrace trace(pc::ports());
    // Nine rows from row 4, so the last one is row 12.
    pImgFill(_POFF[4], static_cast<uint16_t>(c.x1), _VBPL, static_cast<uint16_t>(c.x2), 9, kColour);
    const std::vector<PortAccess> writes = trace.writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), out(0x3C4, 0x02));
    EXPECT_EQ(map_mask_values(writes), c.masks) << c.x1 << ".." << c.x2;
    EXPECT_EQ(screen(), with_rectangle(c.x1, 4, c.x2, 12, kColour)) << c.x1 << ".." << c.x2;
  }
}

TEST_F(Pixels, FillOfWholeLinesStopsAtItsLastRow) {
  pImgFill(_POFF[2], 0, _VBPL, 319, 5, kColour);
  for (int x = 0; x < 320; ++x) {
    // Only the first 48 columns were painted; the rest of the neighbouring rows is still 0.
    EXPECT_EQ(pixel(x, 1), x < kWidth ? background(x, 1) : 0) << x;
    for (int y = 2; y <= 6; ++y) ASSERT_EQ(pixel(x, y), kColour) << x << "," << y;
    EXPECT_EQ(pixel(x, 7), x < kWidth ? background(x, 7) : 0) << x;
  }
}

TEST_F(Pixels, EmptyFillsTouchNeitherScreenNorPorts) {
  pc::PortTrace trace(pc::ports());
  // A right end left of the left end, then a height of zero.
  pImgFill(_POFF[4], 10, _VBPL, 9, 5, kColour);
  pImgFill(_POFF[4], 0, _VBPL, 40, 0, kColour);
  pImgFill_L(_POFF[4], 10, _VBPL, 9, 5, kColour);  // reversed ends reached directly: no 64 KB run
  EXPECT_TRUE(trace.writes().empty());
  EXPECT_EQ(screen(), painted());
}

TEST_F(Pixels, BarTakesCornersInEitherOrderAndClipsToTheWindow) {
  CBar(10, 20, 5, 8, kColour);
  EXPECT_EQ(screen(), with_rectangle(5, 8, 10, 20, kColour));

  paint(painted());
  _XL = 6, _YL = 2, _XR = 40, _YR = 25;
  // The corners reach past the window on all four sides, so the result is the window itself.
  CBar(-100, 30, 100, -7, kColour);
  EXPECT_EQ(screen(), with_rectangle(6, 2, 40, 25, kColour));

  paint(painted());
  pc::PortTrace trace(pc::ports());
  CBar(0, 5, 5, 9, kColour);  // wholly left of _XL
  CBar(10, 26, 20, 30, kColour);  // wholly below _YR
  EXPECT_TRUE(trace.writes().empty());
  EXPECT_EQ(screen(), painted());
}

TEST_F(Pixels, LogicalXorWithLogicFlagUndoesItselfAndWithoutItDoesNot) {
  setFunction(0, vga::kFunctionXor, 0);
  LogicFlag = 1;
  CBar(3, 2, 29, 17, kColour);
  // Row 20 lies below the bar, so this pixel is changed once by each round and tests Pix_Put by
  // itself.
  Pix_Put(_POFF[20], 9, kColour);
  Screen once = painted();
  for (int y = 2; y <= 17; ++y)
    for (int x = 3; x <= 29; ++x) once[y * kWidth + x] ^= kColour;
  once[20 * kWidth + 9] ^= kColour;
  EXPECT_EQ(screen(), once);
  CBar(3, 2, 29, 17, kColour);
  Pix_Put(_POFF[20], 9, kColour);
  EXPECT_EQ(screen(), painted());

  // Without the reads the function combines with the latches as last loaded
  // (0 here), so the bar is drawn plain both times.
  LogicFlag = 0;
  // Called again to set the latches back to 0, since the reads made under LogicFlag left old
  // pixels in them.
  setFunction(0, vga::kFunctionXor, 0);
  CBar(3, 2, 29, 17, kColour);
  CBar(3, 2, 29, 17, kColour);
  EXPECT_EQ(screen(), with_rectangle(3, 2, 29, 17, kColour));
  setFunction(0, vga::kFunctionReplace, 0);
}

TEST_F(Pixels, LogicalOrAppliesToEveryByteOfAFillIncludingTheMiddle) {
  setFunction(0, vga::kFunctionOr, 0);
  LogicFlag = 1;
  // Columns 2 to 45 take a part of byte 0, ten whole bytes and a part of byte 11, so both edges
  // and the middle are covered.
  pImgFill(_POFF[1], 2, _VBPL, 45, 3, 0x80);
  setFunction(0, vga::kFunctionReplace, 0);
  Screen want = painted();
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 45; ++x) want[y * kWidth + x] |= 0x80;
  EXPECT_EQ(screen(), want);
}

}  // namespace
