// The planar mode's geometry, tables and mode-setting register writes.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "platform/chips/port_bus.h"
#include "tests/support/test_machine.h"

namespace {

using pc::PortAccess;

// Checks the numbers the planar mode works with (line width, page and row offsets, clip window)
// and the register writes and fills that depend on them. The fixture boots a machine and calls
// Vga_Plane, so each test starts from 320 by 200 with four pages. Register tests open a PortTrace
// just before the call and compare its writes in order; fill tests read the planes directly.
// LogicFlag and _ET3000 are globals that outlive a test, so SetUp clears them first.
PortAccess out(uint16_t port, uint8_t value) { return PortAccess{PortAccess::Kind::Out, port, value}; }

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    LogicFlag = 0;
    _ET3000 = 0;
    Vga_Plane();
  }
};

TEST_F(Geometry, VgaPlaneSetsUpFourPagesOf320By200) {
  EXPECT_EQ(_VRAMSEG, 0xA000);
  EXPECT_EQ(_VBPL, 80);
  EXPECT_EQ(_VTR, 200);
  EXPECT_EQ(_VBPP, 16000);
  EXPECT_EQ(_PYOFF[199], 15920);
  EXPECT_EQ(*_PPOFF[0], 0);
  EXPECT_EQ(*_PPOFF[1], 16000);
  EXPECT_EQ(*_PPOFF[2], 32000);
  EXPECT_EQ(*_PPOFF[3], 48000);
  EXPECT_EQ(_POFF, _PPOFF[0]);
  EXPECT_EQ(_XL, 0);
  EXPECT_EQ(_YL, 0);
  EXPECT_EQ(_XR, 319);
  EXPECT_EQ(_YR, 199);
  EXPECT_EQ(Set_Xy(320, 200), 320);
}

TEST_F(Geometry, PagePointersPointIntoTheRowTable) {
  // Pages share one row table: page 1 starts at entry 200, so its row 10 is entry 210, at 210 x 80
  // = 16800.
  EXPECT_EQ(_PPOFF[1], _PYOFF.ptr() + 200);
  // Pixel (5, 10) of page 1: plane 1, offset _PYOFF[210] + 1.
  EXPECT_EQ(_PPOFF[1][10] + 5 / 4, 16801);
}

TEST_F(Geometry, VirtualScreenOf656By390WrapsItsRowTable) {
  EXPECT_EQ(Set_Xy(656, 390), 656);
  EXPECT_EQ(_VBPL, 164);
  EXPECT_EQ(_VTR, 390);
  // 656 / 4 = 164 bytes a line and 390 x 164 = 63960 a page. Entries are 16 bits wide, so row 400
  // is 65600 - 65536 = 64.
  EXPECT_EQ(_VBPP, 63960);
  EXPECT_EQ(*_PPOFF[1], 63960);
  EXPECT_EQ(_PYOFF[399], 65436);
  EXPECT_EQ(_PYOFF[400], 64);
  // Pixel (328, 24) of page 0: plane 0, offset 24 x 164 + 82.
  EXPECT_EQ(_PPOFF[0][24] + 328 / 4, 4018);
  EXPECT_EQ(_POFF, _PPOFF[0]) << "Set_Xy leaves the current page alone";
}

TEST_F(Geometry, WidthIsRoundedDownToEightPixels) {
  EXPECT_EQ(Set_Xy(324, 200), 320);
  EXPECT_EQ(_VBPL, 80);
  EXPECT_EQ(_PYOFF[799], static_cast<uint16_t>(799 * 80));
}

TEST_F(Geometry, CrtOffsetHoldsOnlyTheLowByte) {
  pc::PortTrace trace(pc::ports());
  // Only 0xFF reaches the register, and the line width follows what was written, not what was
  // asked for: 0xFF x 2 = 510.
  setVOPL(0x1FF);
  EXPECT_EQ(trace.writes(), (std::vector<PortAccess>{out(0x3D4, 0x13), out(0x3D5, 0xFF)}));
  EXPECT_EQ(_VBPL, 510);
}

TEST_F(Geometry, MapMaskTakesTheLowByte) {
  pc::PortTrace trace(pc::ports());
  setMapMask(0x11F);
  // The upper four bits of the low byte are written as they come, not cut down to the four planes.
  EXPECT_EQ(trace.writes(), (std::vector<PortAccess>{out(0x3C4, 0x02), out(0x3C5, 0x1F)}));
}

TEST_F(Geometry, PlaneAndPackModeProgramTheAddressingRegisters) {
  pc::PortTrace trace(pc::ports());
  Plane_Mode();
  // Sequencer register 4 turns chain-4 off, then the two CRTC registers select byte addressing.
  // Pack_Mode reverses these in the same order and also enables all planes.
  EXPECT_EQ(trace.writes(), (std::vector<PortAccess>{out(0x3C4, 0x04), out(0x3C5, 0x06), out(0x3D4, 0x14),
                                                      out(0x3D5, 0x00), out(0x3D4, 0x17), out(0x3D5, 0xE3)}));
  trace.clear();
  Pack_Mode();
  EXPECT_EQ(trace.writes(),
            (std::vector<PortAccess>{out(0x3C4, 0x04), out(0x3C5, 0x0E), out(0x3D4, 0x14), out(0x3D5, 0x40),
                                     out(0x3D4, 0x17), out(0x3D5, 0xA3), out(0x3C4, 0x02), out(0x3C5, 0x0F)}));
}

TEST_F(Geometry, VgaPlaneLeavesUnchainedAddressingAndAllPlanesEnabled) {
  // One byte store lands in all four planes at its own offset, not chained.
  pc::poke_byte(0xA000, 1234, 0x5A);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(pc::machine().vga().plane_byte(plane, 1234), 0x5A);
  // Chained addressing would have sent the byte to plane 2 at offset 1232, since 1234 & 3 is 2.
  EXPECT_EQ(pc::machine().vga().plane_byte(0, 1232), 0);
}

TEST_F(Geometry, TextModeKeepsTheGeometry) {
  Set_Xy(656, 390);
  // A window edge set by hand, so that a silent reset of the clip window would show as well.
  _XR = 100;
  Text_Mode();
  EXPECT_EQ(_VBPL, 164);
  EXPECT_EQ(_VTR, 390);
  EXPECT_EQ(_PYOFF[400], 64);
  EXPECT_EQ(_XR, 100);
}

TEST_F(Geometry, FillWritesExactlyItsCount) {
  pc::Vga& vga = pc::machine().vga();
  // A count of zero must not be taken as 65536; then five bytes fill 100 to 104 and leave both
  // neighbours alone.
  imgHFill(_VRAMSEG, 100, 0, 0x33);
  EXPECT_EQ(vga.plane_byte(0, 100), 0);
  imgHFill(_VRAMSEG, 100, 5, 0x33);
  for (uint16_t offset = 100; offset < 105; ++offset)
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(vga.plane_byte(plane, offset), 0x33);
  EXPECT_EQ(vga.plane_byte(0, 99), 0);
  EXPECT_EQ(vga.plane_byte(0, 105), 0);
}

TEST_F(Geometry, FillWithMapMaskWritesOnlyEnabledPlanes) {
  pc::Vga& vga = pc::machine().vga();
  setMapMask(0x05);
  imgHFill(_VRAMSEG, 8, 4, 0x44);
  EXPECT_EQ(vga.plane_byte(0, 9), 0x44);
  EXPECT_EQ(vga.plane_byte(1, 9), 0);
  EXPECT_EQ(vga.plane_byte(2, 9), 0x44);
  EXPECT_EQ(vga.plane_byte(3, 9), 0);
}

TEST_F(Geometry, LogicalFillCombinesWithTheOldPixels) {
  pc::Vga& vga = pc::machine().vga();
  imgHFill(_VRAMSEG, 200, 3, 0x0F);
  setFunction(0, 0x18, 0);  // XOR
  // With the flag set the old byte is loaded into the latches before each store: 0x0F ^ 0x3C =
  // 0x33, and the same fill again brings back 0x0F.
  LogicFlag = 1;
  imgHFill(_VRAMSEG, 200, 3, 0x3C);
  for (uint16_t offset = 200; offset < 203; ++offset) EXPECT_EQ(vga.plane_byte(3, offset), 0x33);
  imgHFill(_VRAMSEG, 200, 3, 0x3C);
  for (uint16_t offset = 200; offset < 203; ++offset) EXPECT_EQ(vga.plane_byte(3, offset), 0x0F);
  // The fixture has no TearDown, so the flag is put back here.
  LogicFlag = 0;
}

TEST_F(Geometry, PlainFillUnderXorUsesWhateverTheLatchesHold) {
  pc::Vga& vga = pc::machine().vga();
  imgHFill(_VRAMSEG, 300, 2, 0x0F);
  // Loads the latches with 0xF0. LogicFlag is 0, so the fill does not reload them and stores 0x0F
  // ^ 0xF0 = 0xFF; the old pixels would have given 0.
  setFunction(0, 0x18, 0xF0);
  imgHFill(_VRAMSEG, 300, 2, 0x0F);
  EXPECT_EQ(vga.plane_byte(0, 300), 0xFF) << "combined with the latched 0xF0, not the old 0x0F";
}

}  // namespace
