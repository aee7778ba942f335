// The window's debug view, composed without a window: video memory laid out
// as the CRT controller walks it, the shown window and a line-compare split
// outlined where the registers put them, the DAC and the registers in text.

#include <gtest/gtest.h>

#include "host/window/debug_view.h"
#include "platform/dos.h"
#include "platform/vga/ports.h"
#include "tests/support/test_machine.h"

namespace pc::host {
namespace {

CrtcLayout layout(AddressingMode addressing, uint16_t offset, uint32_t line_compare = 0x3FF) {
  CrtcLayout crtc;
  crtc.addressing = addressing;
  crtc.offset = offset;
  crtc.line_compare = line_compare;
  crtc.vertical_display = 400;
  crtc.scan_lines_per_row = 2;
  return crtc;
}

TEST(ShownWindow, WhereTheStartAddressPanningAndSplitPutThePicture) {
  struct Case {
    CrtcLayout crtc;
    uint16_t start;
    uint8_t pan;
    ShownWindow expected;
  };
  const Case cases[] = {
      // The demo's unchained screen: 164 bytes a line, the second half 82 bytes on.
      {layout(AddressingMode::Byte, 82), 82, 2, {656, 400, 164, 1, 330, 0, 200, 200, 0}},
      {layout(AddressingMode::Byte, 82), 164 * 10 + 1, 0, {656, 400, 164, 1, 4, 10, 200, 200, 0}},
      // Mode 13h: doubleword addressing, 320 bytes a line of which every fourth is each plane's.
      {layout(AddressingMode::Doubleword, 40), 80, 0, {320, 205, 320, 4, 0, 1, 200, 200, 0}},
      // A split at line 299: rows 0-149 from the start address, the rest from address 0.
      {layout(AddressingMode::Byte, 40, 299), 0, 0, {320, 820, 80, 1, 0, 0, 200, 150, 0}},
  };
  for (const Case& c : cases) {
    const ShownWindow w = shown_window(c.crtc, c.start, c.pan);
    EXPECT_EQ(w.map_width, c.expected.map_width);
    EXPECT_EQ(w.map_height, c.expected.map_height);
    EXPECT_EQ(w.line_bytes, c.expected.line_bytes);
    EXPECT_EQ(w.column_bytes, c.expected.column_bytes);
    EXPECT_EQ(w.x, c.expected.x) << c.start;
    EXPECT_EQ(w.y, c.expected.y) << c.start;
    EXPECT_EQ(w.rows, c.expected.rows);
    EXPECT_EQ(w.rows_above_split, c.expected.rows_above_split);
  }
}

// The view of an unchained screen 656 pixels wide, every pixel of its map
// the DAC colour of the plane byte the layout names.
TEST(DebugView, LaysOutEveryPlaneByteAndOutlinesTheShownWindow) {
  Machine& m = testing::boot_headless(1);
  Regs regs;
  regs.ax = 0x13;
  int86(0x10, regs);
  out_word(vga::kSequencerIndex, 0x0604);  // chain-4 off
  out_word(vga::kCrtcIndex, 0x0014);       // underline: no doubleword addressing
  out_word(vga::kCrtcIndex, 0xE317);       // byte addressing
  out_word(vga::kCrtcIndex, 0x5213);       // offset 82: 164 bytes a line
  for (int plane = 0; plane < 4; ++plane)
    for (int offset = 0; offset < 0x10000; offset += 7)
      m.vga().set_plane_byte(plane, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 5 + plane * 61));
  testing::run_for(50 * kMillisecond);  // a retrace latches the start address
  const Frame& shown = testing::capture().last_frame();
  const Canvas view = compose_debug_view(m.vga(), shown, DebugState{12, 3 * kSecond + 5 * kMicrosecond, true});

  constexpr int kMapX = 4, kMapY = 16;
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 656; ++x) {
      if (y == 0 || (y == 200 && x <= 320) || x == 320) continue;  // the outline of the shown window
      const int byte = y * 164 + x / 4;
      if (byte > 0xFFFF) continue;
      uint8_t dac[3];
      m.vga().dac_entry(m.vga().plane_byte(x % 4, static_cast<uint16_t>(byte)), dac);
      const Rgb got = view.at(kMapX + x, kMapY + y);
      if (got.r != dac_to_8bit(dac[0]) || got.g != dac_to_8bit(dac[1]) || got.b != dac_to_8bit(dac[2])) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // The shown window from address 0: outlined just outside its 320 x 200 pixels.
  for (const auto& [x, y] : {std::pair{-1, -1}, {320, 0}, {160, 200}, {-1, 199}}) {
    const Rgb c = view.at(kMapX + x, kMapY + y);
    EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 0) << x << "," << y;
  }
  // The frame shown at 1:1 beside the map.
  const int frame_x = kMapX + 656 + 12;
  for (int y = 0; y < 200; y += 13)
    for (int x = 0; x < 320; x += 11) {
      const Rgb c = view.at(frame_x + x, kMapY + y);
      const uint8_t* p = shown.pixel(x, y);
      ASSERT_TRUE(c.r == p[0] && c.g == p[1] && c.b == p[2]) << x << "," << y;
    }
}

TEST(Canvas, TextInTheRomFont) {
  Canvas canvas(24, 20);
  canvas.text(0, 0, "I\n-", Rgb{255, 255, 255});
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) lit += canvas.at(x, y).r != 0;
  EXPECT_GT(lit, 8);
  EXPECT_EQ(canvas.at(20, 5).r, 0);   // one glyph wide
  EXPECT_NE(canvas.at(3, 13).r | canvas.at(4, 13).r, 0);  // the '-' on the second line, 10 down
}

}  // namespace
}  // namespace pc::host
