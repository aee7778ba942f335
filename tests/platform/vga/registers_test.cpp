// Register read-back through the index and data ports, the CRTC protect bit,
// the attribute controller's flip-flop, the DAC and the misc output.
#include <gtest/gtest.h>

#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

TEST_F(VgaTest, EveryCrtcRegisterReadsBackWhatWasWritten) {
  set_register(0x3D4, 0x11, 0x00);  // protect off
  for (uint8_t i = 0; i < 0x19; ++i) {
    const uint8_t value = i == 0x11 ? 0x05 : static_cast<uint8_t>(0xA5 ^ (i * 7));
    set_register(0x3D4, i, value);
  }
  for (uint8_t i = 0; i < 0x19; ++i) {
    const uint8_t expected = i == 0x11 ? 0x05 : static_cast<uint8_t>(0xA5 ^ (i * 7));
    EXPECT_EQ(get_register(0x3D4, i), expected) << "CRTC " << int(i);
  }
  EXPECT_EQ(in(0x3D4), 0x18);  // the index port reads back too
}

TEST_F(VgaTest, CrtcProtectBitGuardsRegistersZeroToSevenExceptLineCompareBit) {
  set_register(0x3D4, 0x11, 0x8E);
  const uint8_t total = get_register(0x3D4, 0x00);
  const uint8_t overflow = get_register(0x3D4, 0x07);
  set_register(0x3D4, 0x00, 0x12);
  set_register(0x3D4, 0x06, 0x34);
  set_register(0x3D4, 0x07, static_cast<uint8_t>(overflow ^ 0xFF));
  EXPECT_EQ(get_register(0x3D4, 0x00), total);
  EXPECT_EQ(get_register(0x3D4, 0x06), 0xBF);
  EXPECT_EQ(get_register(0x3D4, 0x07), overflow ^ 0x10);
  set_register(0x3D4, 0x13, 0x52);  // above 07h the protect bit has no effect
  EXPECT_EQ(get_register(0x3D4, 0x13), 0x52);
  set_register(0x3D4, 0x11, 0x0E);
  set_register(0x3D4, 0x00, 0x12);
  EXPECT_EQ(get_register(0x3D4, 0x00), 0x12);
}

struct ReadBackCase {
  uint16_t port;
  uint8_t index;
  uint8_t written;
  uint8_t read;
};

class IndexedReadBackTest : public VgaTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(IndexedReadBackTest, ReadsTheImplementedBits) {
  const ReadBackCase& c = GetParam();
  set_register(c.port, c.index, c.written);
  EXPECT_EQ(in(c.port), c.index);
  EXPECT_EQ(in(static_cast<uint16_t>(c.port + 1)), c.read);
}

INSTANTIATE_TEST_SUITE_P(Sequencer, IndexedReadBackTest,
                         ::testing::Values(ReadBackCase{0x3C4, 0x01, 0x21, 0x21}, ReadBackCase{0x3C4, 0x02, 0xF5, 0x05},
                                           ReadBackCase{0x3C4, 0x03, 0x0A, 0x0A}, ReadBackCase{0x3C4, 0x04, 0x06, 0x06}));
INSTANTIATE_TEST_SUITE_P(Graphics, IndexedReadBackTest,
                         ::testing::Values(ReadBackCase{0x3CE, 0x00, 0xFA, 0x0A}, ReadBackCase{0x3CE, 0x01, 0x35, 0x05},
                                           ReadBackCase{0x3CE, 0x02, 0x0C, 0x0C}, ReadBackCase{0x3CE, 0x03, 0x1B, 0x1B},
                                           ReadBackCase{0x3CE, 0x04, 0x03, 0x03}, ReadBackCase{0x3CE, 0x05, 0x4A, 0x4A},
                                           ReadBackCase{0x3CE, 0x06, 0x0D, 0x0D}, ReadBackCase{0x3CE, 0x07, 0x09, 0x09},
                                           ReadBackCase{0x3CE, 0x08, 0x81, 0x81},
                                           // Bits that do nothing are kept as written.
                                           ReadBackCase{0x3CE, 0x05, 0xFF, 0xFF}, ReadBackCase{0x3CE, 0x03, 0xE0, 0xE0}));

TEST_F(VgaTest, GraphicsIndexHasFourBits) {
  out(0x3CE, 0x18);
  EXPECT_EQ(in(0x3CE), 0x08);
  out(0x3CF, 0x3C);
  EXPECT_EQ(get_register(0x3CE, 0x08), 0x3C);
}

TEST_F(VgaTest, SettingTheDacReadIndexMovesTheWriteIndexPastIt) {
  out(0x3C8, 0x40);
  out(0x3C7, 0x20);
  EXPECT_EQ(in(0x3C8), 0x21);
  for (uint8_t v : {7, 8, 9}) out(0x3C9, v);
  uint8_t rgb[3];
  vga.dac_entry(0x21, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{7, 8, 9}));
  out(0x3C7, 0xFF);
  EXPECT_EQ(in(0x3C8), 0x00);
}

TEST_F(VgaTest, WordWriteToAnIndexPortSetsIndexThenData) {
  outw(0x3C4, 0x0702);
  outw(0x3CE, 0x3C08);
  outw(0x3D4, 0x5213);
  outw(0x3B4, 0x1013);  // the monochrome CRTC ports float while colour addressing is on
  EXPECT_EQ(in(0x3C4), 0x02);
  EXPECT_EQ(in(0x3CE), 0x08);
  EXPECT_EQ(in(0x3D4), 0x13);
  EXPECT_EQ(get_register(0x3C4, 0x02), 0x07);
  EXPECT_EQ(get_register(0x3CE, 0x08), 0x3C);
  EXPECT_EQ(get_register(0x3D4, 0x13), 0x52);
}

TEST_F(VgaTest, AttributeFlipFlopAlternatesIndexAndDataAndStatusReadResetsIt) {
  in(0x3DA);
  out(0x3C0, 0x33);  // index 13h, palette to the display
  out(0x3C0, 0x06);  // data
  EXPECT_EQ(in(0x3C0), 0x33);
  EXPECT_EQ(in(0x3C1), 0x06);
  out(0x3C0, 0x31);  // index 11h again
  in(0x3DA);         // flip-flop back to index in the middle of the pair
  out(0x3C0, 0x32);  // taken as an index, not as overscan data
  out(0x3C0, 0x05);
  EXPECT_EQ(in(0x3C0), 0x32);
  EXPECT_EQ(in(0x3C1), 0x05);
  out(0x3C0, 0x31);
  EXPECT_EQ(in(0x3C1), 0x00);  // overscan untouched
}

TEST_F(VgaTest, AttributePaletteIsWritableOnlyWhileTheCpuOwnsIt) {
  in(0x3DA);
  out(0x3C0, 0x05);  // palette address source off: the CPU owns the palette
  out(0x3C0, 0x2A);
  out(0x3C0, 0x25);  // palette back to the display
  out(0x3C0, 0x11);  // ignored while the display reads the palette
  out(0x3C0, 0x25);
  EXPECT_EQ(in(0x3C1), 0x2A);
  EXPECT_EQ(in(0x3C0), 0x25);
}

TEST_F(VgaTest, AttributeRegistersReadBack) {
  const std::vector<std::pair<uint8_t, uint8_t>> cases{{0x10, 0x61}, {0x11, 0x3C}, {0x12, 0x0A}, {0x13, 0x07}, {0x14, 0x0C}};
  for (auto [index, value] : cases) set_attribute(index, value);
  for (auto [index, value] : cases) {
    out(0x3C0, static_cast<uint8_t>(0x20 | index));
    EXPECT_EQ(in(0x3C1), value) << "attribute " << int(index);
    out(0x3C0, value);  // completes the pair so the next write is an index
  }
}

TEST_F(VgaTest, DacWritesAndReadsAdvanceEveryThreeComponents) {
  out(0x3C8, 0x10);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) out(0x3C9, v);
  EXPECT_EQ(in(0x3C8), 0x13);
  out(0x3C7, 0x10);
  std::vector<uint8_t> got;
  for (int i = 0; i < 9; ++i) got.push_back(in(0x3C9));
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  uint8_t rgb[3];
  vga.dac_entry(0x12, rgb);
  EXPECT_EQ(rgb[0], 7);
  EXPECT_EQ(rgb[2], 9);
}

TEST_F(VgaTest, DacKeepsSixBitsAndWrapsPastTheLastEntry) {
  out(0x3C8, 0xFF);
  for (uint8_t v : {0xFF, 0x40, 0x7F, 0x21, 0x22, 0x23}) out(0x3C9, v);
  uint8_t rgb[3];
  vga.dac_entry(0xFF, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{0x3F, 0x00, 0x3F}));
  vga.dac_entry(0x00, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{0x21, 0x22, 0x23}));
  EXPECT_EQ(in(0x3C8), 0x01);
}

TEST_F(VgaTest, DacReadAndWritePositionsAreSeparate) {
  set_dac(5, 10, 11, 12);
  set_dac(6, 13, 14, 15);
  out(0x3C7, 5);
  out(0x3C8, 40);
  for (uint8_t v : {1, 2, 3}) out(0x3C9, v);  // a whole entry written between reads
  EXPECT_EQ(in(0x3C9), 10);
  EXPECT_EQ(in(0x3C9), 11);
  EXPECT_EQ(in(0x3C9), 12);
  for (uint8_t v : {4, 5, 6}) out(0x3C9, v);
  EXPECT_EQ(in(0x3C9), 13);  // the read moved on to entry 6, the write to entry 42
  uint8_t rgb[3];
  vga.dac_entry(40, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{1, 2, 3}));
  vga.dac_entry(41, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{4, 5, 6}));
}

TEST_F(VgaTest, DacStateTellsWhichIndexWasWrittenLast) {
  out(0x3C7, 3);
  EXPECT_EQ(in(0x3C7), 0x03);
  out(0x3C8, 3);
  EXPECT_EQ(in(0x3C7), 0x00);
}

TEST_F(VgaTest, SettingADacIndexStartsAgainAtRed) {
  set_dac(9, 1, 2, 3);
  out(0x3C8, 9);
  out(0x3C9, 30);
  out(0x3C9, 31);
  out(0x3C8, 9);
  for (uint8_t v : {40, 41, 42}) out(0x3C9, v);
  uint8_t rgb[3];
  vga.dac_entry(9, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{40, 41, 42}));
  EXPECT_EQ(in(0x3C8), 10);
}

TEST_F(VgaTest, DacReadsAndWritesShareOneComponentCount) {
  set_dac(5, 10, 11, 12);
  set_dac(6, 20, 21, 22);
  out(0x3C7, 5);                // writes now go to entry 6
  EXPECT_EQ(in(0x3C9), 10);     // red read
  out(0x3C9, 0x33);             // green of entry 6
  out(0x3C9, 0x34);             // blue of entry 6; the count starts again at red
  EXPECT_EQ(in(0x3C9), 10);
  EXPECT_EQ(in(0x3C8), 7);
  uint8_t rgb[3];
  vga.dac_entry(6, rgb);
  EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{20, 0x33, 0x34}));
}

TEST_F(VgaTest, PelMaskReadsBack) {
  out(0x3C6, 0x0F);
  EXPECT_EQ(in(0x3C6), 0x0F);
}

TEST_F(VgaTest, MiscOutputReadsBackAtThreeCCAndMovesTheCrtcPorts) {
  EXPECT_EQ(in(0x3CC), 0x63);
  set_register(0x3D4, 0x13, 0x28);
  out(0x3C2, 0x62);  // monochrome addressing: CRTC at 3B4/3B5
  EXPECT_EQ(in(0x3CC), 0x62);
  EXPECT_EQ(in(0x3D5), 0xFF);
  EXPECT_EQ(get_register(0x3B4, 0x13), 0x28);
  set_register(0x3B4, 0x13, 0x50);
  out(0x3C2, 0x63);
  EXPECT_EQ(get_register(0x3D4, 0x13), 0x50);
  EXPECT_EQ(in(0x3BA), 0xFF);
}

}  // namespace
}  // namespace vgatest
