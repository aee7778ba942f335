// The graphics controller's CPU datapath, driven through ports and the A000
// window as a program drives it.
#include <gtest/gtest.h>

#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

using Bytes = std::vector<uint8_t>;

// Expected values in the cases rest on this starting state. The two byte sets share no value, so a
// plane kept out of a store (still E0 to E3) can be told from one rewritten with its latch.
class DatapathTest : public VgaTest {
 protected:
  // Unchained, with the latches holding kLatches (read from offset 0) and
  // offset 1 holding kOld in every case.
  void SetUp() override {
    unchain();
    set_planes_at(0, kLatches);
    set_planes_at(1, kOld);
    // The byte returned is not needed; the read is made to fill the four latches. It has to follow
    // the setting of offset 0, or the latches would hold what was there before.
    rb(0xA000, 0x0000);
  }
  const Bytes kLatches{0x0F, 0xF0, 0x55, 0xAA};
  const Bytes kOld{0xE0, 0xE1, 0xE2, 0xE3};
};

// One store: the register values, the CPU byte and the byte each plane should then hold at offset
// 1, plane 0 first.
struct WriteCase {
  const char* name;
  // The low two bits pick the write mode, 0 to 3. Bit 6, set in every case, is the 256-colour
  // shift bit and plays no part in the store.
  uint8_t mode;        // GC 05h
  // Bits 0-2 rotate the CPU byte right; bits 3-4 choose replace, AND, OR or XOR with the latch.
  // With 19h, value 01 becomes 80, and 80 XOR latch 0F gives 8F.
  uint8_t rotate;      // GC 03h
  // A set bit takes the computed result, a clear bit the latch: mask 0F with value FF turns latch
  // 55 into 5F. In mode 3 the rotated CPU byte is ANDed with it first: F0 and 3C leave 30.
  uint8_t bit_mask;    // GC 08h
  uint8_t set_reset;   // GC 00h
  // Bit p makes plane p take its set/reset bit, spread to 00 or FF, in place of the CPU byte in
  // mode 0. Set/reset 5 with enable 3 and value 3C gives FF, 00, 3C, 3C. Mode 3 uses set/reset
  // whatever this holds.
  uint8_t enable;      // GC 01h
  // Bit p lets plane p be written; 9 stores to planes 0 and 3 and leaves E1 and E2 in the other
  // two.
  uint8_t map_mask;    // SR 02h
  uint8_t value;
  Bytes expected;
};

class WriteModeTest : public DatapathTest, public ::testing::WithParamInterface<WriteCase> {};

// With the map mask written last, and again written first, so that each
// datapath register meets the map mask already set.
TEST_P(WriteModeTest, StoresThePlanesTheRegistersDescribe) {
  const WriteCase& c = GetParam();
  const auto set_datapath = [&](uint8_t mode, uint8_t rotate, uint8_t bit_mask, uint8_t set_reset, uint8_t enable) {
    set_register(0x3CE, 0x05, mode);
    set_register(0x3CE, 0x03, rotate);
    set_register(0x3CE, 0x08, bit_mask);
    set_register(0x3CE, 0x00, set_reset);
    set_register(0x3CE, 0x01, enable);
  };
  set_datapath(c.mode, c.rotate, c.bit_mask, c.set_reset, c.enable);
  set_register(0x3C4, 0x02, c.map_mask);
  wb(0xA000, 0x0001, c.value);
  EXPECT_EQ(planes_at(1), c.expected) << "map mask last";

  // Back to plain mode 0 with all planes enabled, so nothing of the first pass carries over into
  // the second.
  set_datapath(0x40, 0, 0xFF, 0, 0);
  set_register(0x3C4, 0x02, 0x0F);
  // The first store changed offset 1. Unless the old bytes are put back, a second store that did
  // nothing would still find the expected values there.
  set_planes_at(1, kOld);
  rb(0xA000, 0x0000);
  set_register(0x3C4, 0x02, c.map_mask);
  set_datapath(c.mode, c.rotate, c.bit_mask, c.set_reset, c.enable);
  wb(0xA000, 0x0001, c.value);
  EXPECT_EQ(planes_at(1), c.expected) << "map mask first";
}

// Latches 0F F0 55 AA; offset 1 held E0 E1 E2 E3 before the store.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteModeTest,
    ::testing::Values(
        WriteCase{"Mode0Replace", 0x40, 0x00, 0xFF, 0, 0, 0xF, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
        WriteCase{"Mode0And", 0x40, 0x08, 0xFF, 0, 0, 0xF, 0x3C, {0x0C, 0x30, 0x14, 0x28}},
        WriteCase{"Mode0Or", 0x40, 0x10, 0xFF, 0, 0, 0xF, 0x3C, {0x3F, 0xFC, 0x7D, 0xBE}},
        WriteCase{"Mode0Xor", 0x40, 0x18, 0xFF, 0, 0, 0xF, 0x3C, {0x33, 0xCC, 0x69, 0x96}},
        WriteCase{"Mode0RotateReplace", 0x40, 0x04, 0xFF, 0, 0, 0xF, 0x12, {0x21, 0x21, 0x21, 0x21}},
        WriteCase{"Mode0RotateXor", 0x40, 0x19, 0xFF, 0, 0, 0xF, 0x01, {0x8F, 0x70, 0xD5, 0x2A}},
        WriteCase{"Mode0RotateAnd", 0x40, 0x0B, 0xFF, 0, 0, 0xF, 0xF0, {0x0E, 0x10, 0x14, 0x0A}},
        WriteCase{"Mode0BitMask", 0x40, 0x00, 0x0F, 0, 0, 0xF, 0xFF, {0x0F, 0xFF, 0x5F, 0xAF}},
        WriteCase{"Mode0BitMaskOr", 0x40, 0x10, 0xC3, 0, 0, 0xF, 0x81, {0x8F, 0xF1, 0xD5, 0xAB}},
        WriteCase{"Mode0BitMaskZeroKeepsLatches", 0x40, 0x00, 0x00, 0, 0, 0xF, 0x77, {0x0F, 0xF0, 0x55, 0xAA}},
        WriteCase{"Mode0SetReset", 0x40, 0x00, 0xFF, 0x5, 0x3, 0xF, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
        WriteCase{"Mode0SetResetXor", 0x40, 0x18, 0xFF, 0xF, 0xF, 0xF, 0x00, {0xF0, 0x0F, 0xAA, 0x55}},
        WriteCase{"Mode0SetResetNotEnabledIgnored", 0x40, 0x00, 0xFF, 0xF, 0x0, 0xF, 0x24, {0x24, 0x24, 0x24, 0x24}},
        WriteCase{"Mode0MapMask", 0x40, 0x00, 0xFF, 0, 0, 0x9, 0x77, {0x77, 0xE1, 0xE2, 0x77}},
        WriteCase{"Mode0MapMaskNone", 0x40, 0x00, 0xFF, 0, 0, 0x0, 0x77, {0xE0, 0xE1, 0xE2, 0xE3}},
        WriteCase{"Mode0OnePlane", 0x40, 0x00, 0xFF, 0, 0, 0x4, 0x77, {0xE0, 0xE1, 0x77, 0xE3}},
        WriteCase{"Mode0OnePlaneBitMask", 0x40, 0x00, 0x0F, 0, 0, 0x2, 0xFF, {0xE0, 0xFF, 0xE2, 0xE3}},
        WriteCase{"Mode1StoresLatches", 0x41, 0x18, 0x00, 0xF, 0xF, 0xF, 0x99, {0x0F, 0xF0, 0x55, 0xAA}},
        WriteCase{"Mode1PartialMapMask", 0x41, 0x00, 0xFF, 0, 0, 0x6, 0x99, {0xE0, 0xF0, 0x55, 0xE3}},
        WriteCase{"Mode2Replace", 0x42, 0x00, 0xFF, 0, 0, 0xF, 0x0A, {0x00, 0xFF, 0x00, 0xFF}},
        WriteCase{"Mode2BitMask", 0x42, 0x00, 0xF0, 0, 0, 0xF, 0x0A, {0x0F, 0xF0, 0x05, 0xFA}},
        WriteCase{"Mode2IgnoresRotate", 0x42, 0x03, 0xFF, 0, 0, 0xF, 0x01, {0xFF, 0x00, 0x00, 0x00}},
        WriteCase{"Mode2And", 0x42, 0x08, 0xFF, 0, 0, 0xF, 0x03, {0x0F, 0xF0, 0x00, 0x00}},
        WriteCase{"Mode3", 0x43, 0x00, 0xFF, 0x6, 0x0, 0xF, 0xF0, {0x0F, 0xF0, 0xF5, 0x0A}},
        WriteCase{"Mode3Rotated", 0x43, 0x04, 0xFF, 0x6, 0x0, 0xF, 0x0F, {0x0F, 0xF0, 0xF5, 0x0A}},
        WriteCase{"Mode3BitMask", 0x43, 0x00, 0x3C, 0x6, 0x0, 0xF, 0xF0, {0x0F, 0xF0, 0x75, 0x8A}},
        WriteCase{"Mode3Xor", 0x43, 0x18, 0xFF, 0xF, 0x0, 0xF, 0x0F, {0x00, 0xFF, 0x5A, 0xA5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatapathTest, ReadModeZeroReturnsTheSelectedPlaneAndLoadsAllLatches) {
  for (uint8_t plane = 0; plane < 4; ++plane) {
    set_register(0x3CE, 0x04, plane);
    EXPECT_EQ(rb(0xA000, 0x0000), kLatches[plane]) << "plane " << int(plane);
  }
  // A latch copy of the last read lands in all four planes.
  set_register(0x3CE, 0x05, 0x41);
  // Write mode 1 stores the latches and ignores the CPU byte, so the 00 must not show up in the
  // result.
  wb(0xA000, 0x0123, 0x00);
  EXPECT_EQ(planes_at(0x0123), kLatches);
}

// A result bit is set when, in each plane whose dont_care bit is 1, the plane's bit equals that
// plane's color_compare bit. A 1 in dont_care therefore means "compare this plane". For compare 5
// and dont_care C, plane 2 (F3) must be 1 and plane 3 (0C) must be 0, giving F3.
struct CompareCase {
  uint8_t color_compare;
  uint8_t dont_care;
  uint8_t expected;
};

class ColourCompareTest : public DatapathTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(ColourCompareTest, ReadModeOneSetsTheBitsWhoseColourMatches) {
  set_planes_at(2, {0xF0, 0x0F, 0xF3, 0x0C});
  // Bit 3 selects read mode 1; the write mode bits stay 0.
  set_register(0x3CE, 0x05, 0x48);
  set_register(0x3CE, 0x02, GetParam().color_compare);
  set_register(0x3CE, 0x07, GetParam().dont_care);
  EXPECT_EQ(rb(0xA000, 0x0002), GetParam().expected);
  EXPECT_EQ(planes_at(2), (Bytes{0xF0, 0x0F, 0xF3, 0x0C}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourCompareTest,
                         ::testing::Values(CompareCase{0x5, 0xF, 0xF0},  // all four planes agree on the top nibble
                                           CompareCase{0x5, 0x3, 0xF0}, CompareCase{0x5, 0xC, 0xF3},
                                           CompareCase{0x5, 0x0, 0xFF},  // nothing compared: all match
                                           CompareCase{0xA, 0xF, 0x0C}, CompareCase{0x1, 0x1, 0xF0},
                                           CompareCase{0x0, 0x2, 0xF0}));

TEST_F(DatapathTest, ReadModeOneLoadsTheLatchesToo) {
  set_planes_at(2, {0x11, 0x22, 0x33, 0x44});
  set_register(0x3CE, 0x05, 0x48);
  // The compare result is dropped. What counts is that the latches receive the raw plane bytes,
  // which the mode 1 store below then copies out.
  rb(0xA000, 0x0002);
  set_register(0x3CE, 0x05, 0x41);
  wb(0xA000, 0x0010, 0xFF);
  EXPECT_EQ(planes_at(0x10), (Bytes{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(VgaTest, LatchCopyWithPartialMapMaskCopiesOnlyEnabledPlanes) {
  unchain();
  // Each plane and offset gets its own value, so a byte copied from the wrong place shows.
  for (uint16_t i = 0; i < 16; ++i) set_planes_at(i, {uint8_t(i), uint8_t(i + 0x10), uint8_t(i + 0x20), uint8_t(i + 0x30)});
  set_register(0x3CE, 0x05, 0x41);
  set_register(0x3C4, 0x02, 0x0A);
  // The inner read is an argument, so it runs before the store and loads the latches for that
  // offset. Its value is ignored in write mode 1. Mask 0A lets planes 1 and 3 through.
  for (uint16_t i = 0; i < 16; ++i) wb(0xA000, uint16_t(0x100 + i), rb(0xA000, i));
  for (uint16_t i = 0; i < 16; ++i)
    EXPECT_EQ(planes_at(uint16_t(0x100 + i)), (Bytes{0, uint8_t(i + 0x10), 0, uint8_t(i + 0x30)}));
}

TEST_F(VgaTest, ChainFourSpreadsConsecutiveAddressesOverThePlanes) {
  // Mode 13h: address A is plane A mod 4; its two low bits give way to bits 14-15.
  wb(0xA000, 0x0005, 0x42);
  wb(0xA000, 0x0006, 0x43);
  EXPECT_EQ(planes_at(4), (Bytes{0, 0x42, 0x43, 0}));
  EXPECT_EQ(rb(0xA000, 0x0005), 0x42);
  EXPECT_EQ(rb(0xA000, 0x0006), 0x43);
  // FFFF mod 4 is plane 3; the cleared low bits are filled by bits 14-15, both set, so the offset
  // is FFFF again.
  wb(0xA000, 0xFFFF, 0x99);
  EXPECT_EQ(vga.plane_byte(3, 0xFFFF), 0x99);
  // Plane 0, and bits 14-15 of 4008 are 01, so the byte lands at 4009.
  wb(0xA000, 0x4008, 0x98);
  EXPECT_EQ(vga.plane_byte(0, 0x4009), 0x98);
}

// The address picks the plane, yet the mask still decides whether it is written: address 0 falls
// on disabled plane 0 and is lost, address 1 reaches plane 1 at offset 0.
TEST_F(VgaTest, ChainFourRespectsTheMapMask) {
  set_register(0x3C4, 0x02, 0x0E);
  wb(0xA000, 0x0000, 0x55);
  wb(0xA000, 0x0001, 0x66);
  EXPECT_EQ(planes_at(0), (Bytes{0, 0x66, 0, 0}));
}

// The low address bit picks plane 0 or 1 and is dropped from the offset, so addresses 2 and 3 both
// land at offset 2.
TEST_F(VgaTest, OddEvenTextModeSplitsCharactersAndAttributes) {
  set_mode(0x03);
  wb(0xB800, 0x0002, 0x41);
  wb(0xB800, 0x0003, 0x1E);
  EXPECT_EQ(planes_at(2), (Bytes{0x41, 0x1E, 0, 0}));
  EXPECT_EQ(rb(0xB800, 0x0002), 0x41);
  EXPECT_EQ(rb(0xB800, 0x0003), 0x1E);
}

TEST_F(VgaTest, UnchainedAddressesEveryPlaneByteAtItsOffset) {
  unchain();
  set_register(0x3C4, 0x02, 0x04);
  wb(0xA000, 0xFFFF, 0x5A);
  EXPECT_EQ(planes_at(0xFFFF), (Bytes{0, 0, 0x5A, 0}));
  // Reads choose their plane by number here, while the map mask above chooses by bit: 2 and 04
  // both mean plane 2.
  set_register(0x3CE, 0x04, 2);
  EXPECT_EQ(rb(0xA000, 0xFFFF), 0x5A);
}

struct WindowCase {
  // Bits 2-3 select the window: 0Dh has both set, which is B8000-BFFFF.
  uint8_t misc;           // GC 06h
  uint16_t first_segment; // where plane offset 0 appears
  bool a0000, b0000, b8000;
};

class MemoryMapTest : public VgaTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(MemoryMapTest, TheVgaAnswersOnlyInsideTheSelectedWindow) {
  const WindowCase& c = GetParam();
  unchain();
  set_planes_at(0, {0x21, 0, 0, 0});
  set_register(0x3CE, 0x06, c.misc);
  EXPECT_EQ(rb(c.first_segment, 0), 0x21);
  // Both ends of each range are probed, then the bytes just below A0000 and just above BFFFF.
  EXPECT_EQ(vga.maps(0xA0000), c.a0000);
  EXPECT_EQ(vga.maps(0xAFFFF), c.a0000);
  EXPECT_EQ(vga.maps(0xB0000), c.b0000);
  EXPECT_EQ(vga.maps(0xB7FFF), c.b0000);
  EXPECT_EQ(vga.maps(0xB8000), c.b8000);
  EXPECT_EQ(vga.maps(0xBFFFF), c.b8000);
  EXPECT_FALSE(vga.maps(0x9FFFF));
  EXPECT_FALSE(vga.maps(0xC0000));
  // Outside the window the bus floats high.
  if (!c.a0000) {
    EXPECT_EQ(rb(0xA000, 0), 0xFF);
  }
  if (!c.b8000) {
    EXPECT_EQ(rb(0xB800, 0), 0xFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryMapTest,
                         ::testing::Values(WindowCase{0x01, 0xA000, true, true, true},     // A0000-BFFFF
                                           WindowCase{0x05, 0xA000, true, false, false},   // A0000-AFFFF
                                           WindowCase{0x09, 0xB000, false, true, false},   // B0000-B7FFF
                                           WindowCase{0x0D, 0xB800, false, false, true})); // B8000-BFFFF

TEST_F(VgaTest, StoresOutsideTheWindowLeaveVideoMemoryAlone) {
  unchain();
  set_register(0x3CE, 0x06, 0x0D);
  wb(0xA000, 0x0000, 0x77);
  EXPECT_EQ(planes_at(0), (Bytes{0, 0, 0, 0}));
  // The same byte through the selected window reaches all four planes, which shows that the
  // window, not the map mask, stopped the first store.
  wb(0xB800, 0x0000, 0x77);
  EXPECT_EQ(planes_at(0), (Bytes{0x77, 0x77, 0x77, 0x77}));
}

}  // namespace
}  // namespace vgatest
