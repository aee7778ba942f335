// The BIOS mode set: memory cleared (or kept), the default palettes, and the
// machine left in the state programs of the time expect of modes 13h and 03h.
#include <gtest/gtest.h>

#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

// Returns the three components as one vector, so that a test can compare a whole colour at once.
std::vector<uint8_t> dac(pc::Vga& vga, uint8_t index) {
  uint8_t rgb[3];
  vga.dac_entry(index, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(VgaTest, Mode13hClearsAllFourPlanes) {
  // A step of 111h dirties 241 offsets in each plane, from 0 to FFF0h. The counter has 32 bits
  // because a 16-bit one would wrap and never reach 10000h.
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 0x10000; o += 0x111) vga.set_plane_byte(p, static_cast<uint16_t>(o), 0xCC);
  set_mode(0x13);
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 0x10000; ++o) ASSERT_EQ(vga.plane_byte(p, static_cast<uint16_t>(o)), 0) << p << ":" << o;
}

// 93h is 13h with bit 7 set and 83h is 03h with it set. The last, plain 13h shows that the same
// byte does get cleared without the bit.
TEST_F(VgaTest, ModeBit7KeepsVideoMemory) {
  vga.set_plane_byte(2, 0x1234, 0x5A);
  set_mode(0x93);
  EXPECT_EQ(vga.plane_byte(2, 0x1234), 0x5A);
  set_mode(0x83);
  EXPECT_EQ(vga.plane_byte(2, 0x1234), 0x5A);
  set_mode(0x13);
  EXPECT_EQ(vga.plane_byte(2, 0x1234), 0);
}

TEST_F(VgaTest, Mode03hFillsTheTextScreenWithGreyBlanks) {
  set_mode(0x03);
  for (uint16_t o = 0; o < 0x8000; o += 2) {
    ASSERT_EQ(rb(0xB800, o), 0x20) << o;
    ASSERT_EQ(rb(0xB800, static_cast<uint16_t>(o + 1)), 0x07) << o;
  }
  EXPECT_EQ(rb(0xA000, 0), 0xFF);  // text mode answers at B800 only
}

TEST_F(VgaTest, Mode13hLeavesA320By200ChainedScreenAt70Hz) {
  EXPECT_EQ(in(0x3CC), 0x63);
  EXPECT_EQ(get_register(0x3C4, 0x04), 0x0E);   // chain-4
  EXPECT_EQ(get_register(0x3C4, 0x02), 0x0F);   // all planes
  EXPECT_EQ(get_register(0x3CE, 0x05), 0x40);   // 256-colour shift, write mode 0
  EXPECT_EQ(get_register(0x3CE, 0x06), 0x05);   // graphics at A000
  EXPECT_EQ(get_register(0x3CE, 0x08), 0xFF);
  // 28h is 40, and each unit is 8 bytes under doubleword addressing: 40 x 8 = 320.
  EXPECT_EQ(get_register(0x3D4, 0x13), 0x28);   // 320 pixels a line
  EXPECT_EQ(get_register(0x3D4, 0x14), 0x40);   // doubleword addressing
  EXPECT_EQ(get_register(0x3D4, 0x17), 0xA3);
  EXPECT_EQ(get_register(0x3D4, 0x09), 0x41);   // each row twice, line compare bit 9 set
  EXPECT_EQ(get_register(0x3D4, 0x11) & 0x80, 0x80);
  // Reading 3DAh makes the next write to 3C0h an index. 30h is index 10h with bit 5 set, which
  // keeps the display on.
  in(0x3DA);
  out(0x3C0, 0x30);
  EXPECT_EQ(in(0x3C1), 0x41);                   // graphics, 8-bit colour
  EXPECT_EQ(in(0x3C0), 0x30);                   // the display owns the palette
  EXPECT_EQ(in(0x3C6), 0xFF);
}

TEST_F(VgaTest, Mode13hDefaultPaletteHasBasicColoursGreysAndAColourCube) {
  EXPECT_EQ(dac(vga, 0), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(dac(vga, 15), (std::vector<uint8_t>{63, 63, 63}));
  // Each grey is compared with the next, so the loop ends at 30 to stay within entries 16 to 31.
  for (int i = 16; i < 31; ++i) {
    const auto a = dac(vga, static_cast<uint8_t>(i));
    const auto b = dac(vga, static_cast<uint8_t>(i + 1));
    EXPECT_EQ(a[0], a[1]);
    EXPECT_EQ(a[1], a[2]);
    EXPECT_LT(a[0], b[0]);
  }
  EXPECT_EQ(dac(vga, 16), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(dac(vga, 31), (std::vector<uint8_t>{63, 63, 63}));
  EXPECT_EQ(dac(vga, 32), (std::vector<uint8_t>{0, 0, 0}));
  // The cube has six levels a component at 32 + 36 x red + 6 x green + blue. Full blue is 37, full
  // red is 212, and white is 32 + 180 + 30 + 5 = 247.
  EXPECT_EQ(dac(vga, 32 + 5), (std::vector<uint8_t>{0, 0, 63}));
  EXPECT_EQ(dac(vga, 32 + 5 * 36), (std::vector<uint8_t>{63, 0, 0}));
  EXPECT_EQ(dac(vga, 247), (std::vector<uint8_t>{63, 63, 63}));
  for (int i = 0; i < 256; ++i)
    for (uint8_t c : dac(vga, static_cast<uint8_t>(i))) ASSERT_LE(c, 63);
}

TEST_F(VgaTest, ModeSetReplacesAProgramsPalette) {
  set_dac(1, 5, 5, 5);
  set_mode(0x13);
  EXPECT_NE(dac(vga, 1), (std::vector<uint8_t>{5, 5, 5}));
}

TEST_F(VgaTest, TextModePaletteHoldsTheSixtyFourAttributeColours) {
  set_mode(0x03);
  EXPECT_EQ(dac(vga, 0x07), (std::vector<uint8_t>{42, 42, 42}));
  EXPECT_EQ(dac(vga, 0x3F), (std::vector<uint8_t>{63, 63, 63}));
  // Bits 0-2 add 42 to blue, green and red, bits 3-5 add 21. 14h is bit 2 (red 42) and bit 4
  // (green 21).
  EXPECT_EQ(dac(vga, 0x14), (std::vector<uint8_t>{42, 21, 0}));  // brown
  EXPECT_EQ(dac(vga, 0x01), (std::vector<uint8_t>{0, 0, 42}));
}

TEST_F(VgaTest, ModeSetLoadsTheCrtcDespiteItsProtectBit) {
  // Bit 7 of register 11h locks CRTC registers 0-7, so it is cleared before 33h is planted and set
  // afterwards. A mode set that left the lock on would leave 33h in register 0.
  set_register(0x3D4, 0x11, 0x00);
  set_register(0x3D4, 0x00, 0x33);
  set_register(0x3D4, 0x11, 0x80);
  set_mode(0x03);
  EXPECT_EQ(get_register(0x3D4, 0x00), 0x5F);
  EXPECT_EQ(get_register(0x3D4, 0x0A), 0x0D);  // the text cursor's scan lines
  EXPECT_EQ(in(0x3CC), 0x67);
}

TEST_F(VgaTest, UnsupportedModesChangeNothing) {
  set_register(0x3C4, 0x02, 0x03);
  vga.set_plane_byte(0, 0, 0x44);
  set_mode(0x12);
  EXPECT_EQ(get_register(0x3C4, 0x02), 0x03);
  EXPECT_EQ(vga.plane_byte(0, 0), 0x44);
}

}  // namespace
}  // namespace vgatest
