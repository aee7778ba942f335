// Block copies in ordinary memory and latch copies in video memory.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

// Checks the copy routines on a 256-byte far block filled with 0xEE, so that a byte written out of
// place shows up, and then on video memory in write mode 1. The tests pass plain numbers as
// offsets in the block's segment and read them back through block_, which works because the block
// starts at offset 0 of that segment. SetUp allocates the block after the machine boots and
// TearDown frees it.
class Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    block_ = pc::far_malloc(256);
    for (int i = 0; i < 256; ++i) block_[i] = 0xEE;
  }
  void TearDown() override { pc::far_free(block_); }

  void put(int at, std::vector<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) block_[at + static_cast<int>(i)] = bytes[i];
  }
  std::vector<uint8_t> get(int at, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) out.push_back(block_[at + i]);
    return out;
  }
  uint16_t seg() const { return block_.segment(); }

  pc::FarPtr<uint8_t> block_;
};

TEST_F(Copies, RectangleUsesBothStridesAndTouchesNothingElse) {
  for (int i = 0; i < 13; ++i) block_[i] = static_cast<uint8_t>(i);
  // Source stride 10, three bytes wide, two rows, target stride 5: bytes 0 to 2 go to 100 and
  // bytes 10 to 12 to 105. The gap of two after each row must stay 0xEE.
  mem2DCp(seg(), 0, 10, 3, 2, seg(), 100, 5);
  EXPECT_EQ(get(100, 10), (std::vector<uint8_t>{0, 1, 2, 0xEE, 0xEE, 10, 11, 12, 0xEE, 0xEE}));
  EXPECT_EQ(block_[99], 0xEE);
}

TEST_F(Copies, EmptyRectangleCopiesNothing) {
  put(0, {1, 2, 3});
  // First no rows, then no width; either one alone must make the copy do nothing.
  mem2DCp(seg(), 0, 3, 3, 0, seg(), 50, 3);
  mem2DCp(seg(), 0, 3, 0, 4, seg(), 50, 3);
  EXPECT_EQ(get(50, 3), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE}));
}

TEST_F(Copies, ForwardOverlapRepeatsTheFirstByte) {
  put(0, {1, 2, 3, 4, 5});
  // Source 0, target 1, one byte at a time upwards: each store becomes the next load. A copy that
  // allowed for overlap would give 1, 1, 2, 3, 4.
  memCopy(seg(), 0, 4, seg(), 1);
  EXPECT_EQ(get(0, 5), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
}

TEST_F(Copies, BackwardOverlapIsExact) {
  put(1, {1, 2, 3, 4});
  // Unlike memCopy, memtomem takes the target first: here offset 0 receives the four bytes from
  // offset 1.
  memtomem(seg(), 0, 4, seg(), 1);
  EXPECT_EQ(get(0, 5), (std::vector<uint8_t>{1, 2, 3, 4, 4}));
}

TEST_F(Copies, ZeroCountCopiesNothing) {
  put(0, {9});
  memCopy(seg(), 0, 0, seg(), 10);
  memtomem(seg(), 10, 0, seg(), 0);
  EXPECT_EQ(block_[10], 0xEE);
}

TEST_F(Copies, FarPointerFormTakesTheDestinationFirst) {
  put(0, {7, 8, 9});
  SMem_Copy(block_ + 20, block_, 3);
  EXPECT_EQ(get(20, 4), (std::vector<uint8_t>{7, 8, 9, 0xEE}));
}

TEST_F(Copies, OffsetsWrapInsideTheirSegment) {
  // The two bytes at FFFE and FFFF of a segment, then offsets 0 and 1 of it.
  uint16_t high_segment = static_cast<uint16_t>(seg() - 0x0FF0);  // block_ starts at offset FF00 of it
  pc::poke_byte(high_segment, 0xFFFE, 0x11);
  pc::poke_byte(high_segment, 0xFFFF, 0x22);
  // Without the wrap the last two bytes would come from just past the end of the block, 0x10000
  // above the start of high_segment.
  memCopy(high_segment, 0xFFFE, 4, seg(), 0x80);
  EXPECT_EQ(get(0x80, 4), (std::vector<uint8_t>{0x11, 0x22, pc::peek_byte(high_segment, 0),
                                                pc::peek_byte(high_segment, 1)}));
}

TEST_F(Copies, LatchCopyMovesFourPlanesPerByte) {
  Vga_Plane();
  pc::Vga& vga = pc::machine().vga();
  for (int plane = 0; plane < 4; ++plane) {
    vga.set_plane_byte(plane, 1000, static_cast<uint8_t>(0x10 + plane));
    vga.set_plane_byte(plane, 1080, static_cast<uint8_t>(0x20 + plane));
  }
  setMapMask(15);
  writeMode(1);
  // In write mode 1 each read fills the latches from all four planes and each write stores them,
  // so one byte copied moves four pixels.
  mem2DCp(_VRAMSEG, 1000, 80, 1, 2, _VRAMSEG, 5000, 80);
  writeMode(0);
  for (int plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(vga.plane_byte(plane, 5000), 0x10 + plane);
    EXPECT_EQ(vga.plane_byte(plane, 5080), 0x20 + plane);
    EXPECT_EQ(vga.plane_byte(plane, 5001), 0);
  }
}

TEST_F(Copies, LatchCopyWritesOnlyTheEnabledPlanes) {
  Vga_Plane();
  pc::Vga& vga = pc::machine().vga();
  for (int plane = 0; plane < 4; ++plane) vga.set_plane_byte(plane, 10, 0x55);
  // Mask 0x06 enables planes 1 and 2; planes 0 and 3 at the target must keep their zeros.
  setMapMask(0x06);
  writeMode(1);
  memCopy(_VRAMSEG, 10, 1, _VRAMSEG, 20);
  writeMode(0);
  setMapMask(15);
  EXPECT_EQ(vga.plane_byte(0, 20), 0);
  EXPECT_EQ(vga.plane_byte(1, 20), 0x55);
  EXPECT_EQ(vga.plane_byte(2, 20), 0x55);
  EXPECT_EQ(vga.plane_byte(3, 20), 0);
}

}  // namespace
