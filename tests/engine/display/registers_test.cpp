// Start address, panning, write mode, function, bit mask and latches, through
// the emulated VGA's ports and what it then shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "platform/chips/port_bus.h"
#include "tests/support/test_machine.h"

namespace {

using pc::PortAccess;

// Checks the routines that program the VGA directly: start address, panning, write mode, function,
// bit mask, latches and palette. Most tests open a PortTrace, make one call and compare the
// accesses in order, where reads of the status port mark a wait for the retrace or a reset of the
// attribute flip-flop. Others read registers back, look at the planes or compare captured frames,
// to show that the writes have the intended effect. Register and latch state carries over between
// calls, so tests that change the write mode, function or bit mask set it back before they go on.
PortAccess out(uint16_t port, uint8_t value) { return PortAccess{PortAccess::Kind::Out, port, value}; }

bool is_status_read(const PortAccess& a) { return a.kind == PortAccess::Kind::In && a.port == 0x3DA; }

uint8_t graphics_register(uint8_t index) {
  // The index write must come first, since it decides which register port 0x3CF reads. The index
  // stays selected afterwards.
  pc::out_byte(0x3CE, index);
  return pc::in_byte(0x3CF);
}

void set_graphics_register(uint8_t index, uint8_t value) {
  pc::out_byte(0x3CE, index);
  pc::out_byte(0x3CF, value);
}

class Registers : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    LogicFlag = 0;
    _ET3000 = 0;
    Vga_Plane();
  }
  // Only one test sets _ET3000, but it is a global and would change the order of panning in
  // whatever runs next.
  void TearDown() override { _ET3000 = 0; }
};

TEST_F(Registers, StartAddressLowIsWrittenBeforeHighThenTheRetraceIsAwaited) {
  pc::PortTrace trace(pc::ports());
  setStAdd(0x1234);
  const auto& all = trace.accesses();
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(std::vector<PortAccess>(all.begin(), all.begin() + 4),
            (std::vector<PortAccess>{out(0x3D4, 0x0D), out(0x3D5, 0x34), out(0x3D4, 0x0C), out(0x3D5, 0x12)}));
  EXPECT_TRUE(std::all_of(all.begin() + 4, all.end(), is_status_read));
  // Bit 3 is the vertical retrace and bit 0 the blanked display; both must be set in the last
  // read. The check below wants an earlier read without them, so a call made during a retrace
  // waits for the next one to begin.
  EXPECT_EQ(all.back().value & 0x09, 0x09) << "returns once the vertical retrace is seen";
  EXPECT_TRUE(std::any_of(all.begin() + 4, all.end() - 1, [](const PortAccess& a) { return (a.value & 0x09) != 0x09; }))
      << "after a read outside the retrace";
}

TEST_F(Registers, StartAddressReturnsOncePerDisplayedFrame) {
  pc::Machine& m = pc::machine();
  // Lines the clock up with a retrace, so that the second counted below starts at a frame
  // boundary.
  setStAdd(0);
  pc::PcTime start = m.now();
  uint64_t frames_before = m.frames_shown();
  int returns = 0;
  std::vector<pc::PcTime> times;
  for (;;) {
    setStAdd(0);
    // Frames are about 14.268 ms apart: return 70 comes at 998.8 ms and counts, the next at 1013.0
    // ms ends the loop. That last call still shows a frame, which is why 71 are expected below.
    if (m.now() - start > pc::kSecond) break;
    ++returns;
    times.push_back(m.now());
  }
  EXPECT_EQ(returns, 70);
  EXPECT_EQ(m.frames_shown() - frames_before, 71u) << "one frame shown between two returns";
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(double(times[i] - times[i - 1]), 14268123.0, 50.0);
}

TEST_F(Registers, StandardVgaPansInHalfPixelsAfterTheRetraceBegins) {
  Set_Xy(656, 390);
  pc::PortTrace trace(pc::ports());
  Hard_Scroll(331, 0);
  std::vector<PortAccess> writes = trace.writes();
  // 331 is 82 x 4 + 3: start address 82, then 3 pixels of panning written as 6. Value 0x33 is
  // attribute register 0x13 with bit 5 set, which keeps the picture on.
  EXPECT_EQ(writes, (std::vector<PortAccess>{out(0x3D4, 0x0D), out(0x3D5, 82), out(0x3D4, 0x0C), out(0x3D5, 0),
                                             out(0x3C0, 0x33), out(0x3C0, 6)}));
  // Between the start address and the panning: the retrace wait, then the
  // flip-flop reset; nothing but status reads.
  const auto& all = trace.accesses();
  auto first_panning = std::find(all.begin(), all.end(), out(0x3C0, 0x33));
  ASSERT_NE(first_panning, all.end());
  EXPECT_TRUE(std::all_of(all.begin() + 4, first_panning, is_status_read));
  EXPECT_GE(first_panning - (all.begin() + 4), 2);
}

TEST_F(Registers, Et3000PansInPixelsBeforeTheStartAddress) {
  Set_Xy(656, 390);
  _ET3000 = 1;
  pc::PortTrace trace(pc::ports());
  Hard_Scroll(331, 0);
  const auto& all = trace.accesses();
  ASSERT_GE(all.size(), 7u);
  // This read resets the flip-flop, so that the next write to 0x3C0 is taken as an index and not
  // as data.
  EXPECT_TRUE(is_status_read(all[0]));
  EXPECT_EQ(std::vector<PortAccess>(all.begin() + 1, all.begin() + 7),
            (std::vector<PortAccess>{out(0x3C0, 0x33), out(0x3C0, 3), out(0x3D4, 0x0D), out(0x3D5, 82),
                                     out(0x3D4, 0x0C), out(0x3D5, 0)}));
  EXPECT_TRUE(std::all_of(all.begin() + 7, all.end(), is_status_read));
}

TEST_F(Registers, HardScrollAddsTheRowOffset) {
  Set_Xy(656, 390);
  pc::PortTrace trace(pc::ports());
  Hard_Scroll(8, 195);  // 195 x 164 + 2 = 31982 = 0x7CEE
  std::vector<PortAccess> writes = trace.writes();
  ASSERT_GE(writes.size(), 4u);
  // Index and data writes alternate, so entries 1 and 3 are the low and high address bytes.
  EXPECT_EQ(writes[1], out(0x3D5, 0xEE));
  EXPECT_EQ(writes[3], out(0x3D5, 0x7C));
}

TEST_F(Registers, RowsPastTheTableScrollAsTheTableWouldContinue) {
  Set_Xy(320, 200);
  pc::PortTrace trace(pc::ports());
  // Four pages of 200 rows end at row 799, so the offset for row 810 has to come out as if the
  // table went on.
  Hard_Scroll(0, 810);  // 810 x 80 = 64800 = 0xFD20
  std::vector<PortAccess> writes = trace.writes();
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(writes[1], out(0x3D5, 0x20));
  EXPECT_EQ(writes[3], out(0x3D5, 0xFD));
}

// Colour index i has its own RGB, so frames can be compared by index.
void program_distinct_palette() {
  pc::out_byte(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    // The DAC takes six bits a channel: red holds the low six bits of the index and green the top
    // two, so no two entries are equal.
    pc::out_byte(0x3C9, static_cast<uint8_t>(i & 63));
    pc::out_byte(0x3C9, static_cast<uint8_t>(i >> 6));
    pc::out_byte(0x3C9, 7);
  }
}

bool same_pixel(const pc::Frame& a, int ax, int ay, const pc::Frame& b, int bx, int by) {
  return std::equal(a.pixel(ax, ay), a.pixel(ax, ay) + 3, b.pixel(bx, by));
}

TEST_F(Registers, HardScrollShowsTheChosenPixelAtTheTopLeft) {
  Set_Xy(656, 390);
  program_distinct_palette();
  // Row 0 of the virtual screen holds colour x & 255 at pixel x.
  for (int x = 0; x < 656; ++x) {
    setMapMask(static_cast<uint16_t>(1 << (x & 3)));
    pc::poke_byte(_VRAMSEG, static_cast<uint16_t>(_PYOFF[0] + x / 4), static_cast<uint8_t>(x));
  }
  setMapMask(15);
  Hard_Scroll(0, 0);
  pc::testing::run_for(20 * pc::kMillisecond);
  // A copy, because it is compared with a frame captured later. Its first 256 pixels show colours
  // 0 to 255, so pixel c stands for colour index c.
  pc::Frame reference = pc::testing::capture().last_frame();

  Hard_Scroll(331, 0);
  pc::testing::run_for(20 * pc::kMillisecond);
  const pc::Frame& shown = pc::testing::capture().last_frame();
  // 331 & 255 = 75, so the top left pixel must look like pixel 75 of the reference. The right edge
  // reaches column 650, still inside the 656 pixels of the row.
  EXPECT_TRUE(same_pixel(shown, 0, 0, reference, 331 & 255, 0));
  for (int x = 1; x < 320; ++x)
    ASSERT_TRUE(same_pixel(shown, x, 0, reference, (331 + x) & 255, 0)) << "pixel " << x;
}

TEST_F(Registers, WriteModeChangesOnlyTheLowTwoBits) {
  // Bit 6 stands for the settings that share this register with the write mode and must survive
  // the change.
  set_graphics_register(5, 0x40);
  writeMode(1);
  EXPECT_EQ(graphics_register(5), 0x41);
  set_graphics_register(5, 0x43);
  writeMode(0);
  EXPECT_EQ(graphics_register(5), 0x40);
}

TEST_F(Registers, LatchLoadRestoresFunctionAndBitMask) {
  // Values other than the defaults, so that a routine that merely reset the two registers would
  // fail.
  set_graphics_register(3, 0x10);
  set_graphics_register(8, 0x3C);
  setVGA4Latch(0xA5);
  EXPECT_EQ(graphics_register(3), 0x10);
  EXPECT_EQ(graphics_register(8), 0x3C);
  // Write mode 1 stores the latches: all four planes get 0xA5.
  writeMode(1);
  // The byte poked does not matter in write mode 1; the store takes its data from the latches.
  pc::poke_byte(_VRAMSEG, 500, 0);
  writeMode(0);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(pc::machine().vga().plane_byte(plane, 500), 0xA5);
}

TEST_F(Registers, FunctionCombinesWithTheLoadedLatch) {
  setFunction(0, 0x18, 0x0F);  // XOR with latches 0x0F
  EXPECT_EQ(graphics_register(3), 0x18);
  pc::poke_byte(_VRAMSEG, 600, 0xFF);
  // 0xFF ^ 0x0F = 0xF0.
  EXPECT_EQ(pc::machine().vga().plane_byte(2, 600), 0xF0);
  setFunction(0, 0, 0);
}

TEST_F(Registers, BitMaskTakesUnmaskedBitsFromTheLatch) {
  setBitMask(0x0F, 0xAA);
  EXPECT_EQ(graphics_register(8), 0x0F);
  pc::poke_byte(_VRAMSEG, 700, 0xFF);
  // The low four bits come from the byte stored, 0x0F, and the high four from the latch, 0xA0.
  EXPECT_EQ(pc::machine().vga().plane_byte(1, 700), 0xAF);
  setBitMask(0xFF, 0);
}

TEST_F(Registers, FlipWithPaletteLoadsTheDacAfterTheRetraceBegins) {
  pc::FarPtr<uint8_t> palette = pc::far_malloc(6);
  const uint8_t colours[6] = {1, 2, 3, 60, 61, 62};
  for (int i = 0; i < 6; ++i) palette[i] = colours[i];
  pc::PortTrace trace(pc::ports());
  setStAddPal(0x0010, 40, 2, palette);
  std::vector<PortAccess> writes = trace.writes();
  EXPECT_EQ(writes, (std::vector<PortAccess>{out(0x3D4, 0x0D), out(0x3D5, 0x10), out(0x3D4, 0x0C), out(0x3D5, 0),
                                             out(0x3C8, 40), out(0x3C9, 1), out(0x3C9, 2), out(0x3C9, 3),
                                             out(0x3C9, 60), out(0x3C9, 61), out(0x3C9, 62)}));
  const auto& all = trace.accesses();
  auto dac = std::find(all.begin(), all.end(), out(0x3C8, 40));
  // At least one status read must lie between the start address and the first palette write, since
  // changing colours while the old picture is being drawn would show.
  EXPECT_GE(std::count_if(all.begin(), dac, is_status_read), 1);
  uint8_t rgb[3];
  // The DAC moves on to the next entry after three bytes, so the second colour lands in 41 without
  // another index write.
  pc::machine().vga().dac_entry(41, rgb);
  EXPECT_EQ(rgb[0], 60);
  EXPECT_EQ(rgb[2], 62);
  pc::far_free(palette);
}

TEST_F(Registers, BlockCopyMovesEightRowsOfTwoBytes) {
  pc::FarPtr<uint8_t> src = pc::far_malloc(16);
  pc::FarPtr<uint8_t> dst = pc::far_malloc(8 * 10);
  for (int i = 0; i < 16; ++i) src[i] = static_cast<uint8_t>(i + 1);
  for (int i = 0; i < 80; ++i) dst[i] = 0xEE;
  // The source is packed, two bytes a row, while target rows are 10 bytes apart; the other eight
  // bytes of each row must stay 0xEE.
  p8x8BlockCp(src.segment(), src.offset(), dst.segment(), dst.offset(), 10);
  for (int i = 0; i < 80; ++i) {
    int row = i / 10, column = i % 10;
    uint8_t expected = column < 2 ? static_cast<uint8_t>(row * 2 + column + 1) : 0xEE;
    EXPECT_EQ(dst[i], expected) << i;
  }
  pc::far_free(src);
  pc::far_free(dst);
}

TEST_F(Registers, BlockCopyInWriteModeOneMovesEightByEightPixels) {
  pc::Vga& vga = pc::machine().vga();
  // The pattern sits at 64000, just after the four pages of 16000 bytes, and each plane gets its
  // own values so that swapped planes would show.
  for (int plane = 0; plane < 4; ++plane)
    for (uint16_t i = 0; i < 16; ++i)
      vga.set_plane_byte(plane, static_cast<uint16_t>(64000 + i), static_cast<uint8_t>(plane * 16 + i));
  writeMode(1);
  // Each byte carries four pixels through the latches, so two bytes by eight rows make 8 by 8
  // pixels. Offset 800 is the start of row 10.
  p8x8BlockCp(_VRAMSEG, 64000, _VRAMSEG, 800, 80);
  writeMode(0);
  for (int plane = 0; plane < 4; ++plane)
    for (uint16_t row = 0; row < 8; ++row)
      for (uint16_t column = 0; column < 2; ++column)
        EXPECT_EQ(vga.plane_byte(plane, static_cast<uint16_t>(800 + row * 80 + column)), plane * 16 + row * 2 + column);
}

}  // namespace
