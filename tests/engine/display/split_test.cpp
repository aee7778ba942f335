// The split screen: the line compare and panning registers it programs, the
// layout it gives the pages and the status bar, and what the monitor shows.
#include <gtest/gtest.h>

#include <array>

#include "display/display.h"
#include "platform/vga/dac.h"
#include "tests/support/test_machine.h"

namespace {

uint8_t crtc(uint8_t index) {
  pc::out_byte(0x3D4, index);
  return pc::in_byte(0x3D5);
}

void set_crtc(uint8_t index, uint8_t value) {
  pc::out_byte(0x3D4, index);
  pc::out_byte(0x3D5, value);
}

uint16_t line_compare() {
  return static_cast<uint16_t>(crtc(0x18) | (crtc(0x07) & 0x10) << 4 | (crtc(0x09) & 0x40) << 3);
}

uint8_t attribute_mode_control() {
  pc::in_byte(0x3DA);
  pc::out_byte(0x3C0, 0x30);
  return pc::in_byte(0x3C1);
}

// Colour index i shows red i & 63, green i >> 6: every index its own colour.
void program_distinct_palette() {
  pc::out_byte(0x3C8, 0);
  for (int i = 0; i < 256; ++i) {
    pc::out_byte(0x3C9, static_cast<uint8_t>(i & 63));
    pc::out_byte(0x3C9, static_cast<uint8_t>(i >> 6));
    pc::out_byte(0x3C9, 0);
  }
}

class Split : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    LogicFlag = 0;
    Vga_Plane();
  }
  // The frame shown once the writes so far have taken effect.
  const pc::Frame& shown() {
    pc::testing::run_for(30 * pc::kMillisecond);
    return pc::testing::capture().last_frame();
  }
  static bool is_colour(const pc::Frame& f, int x, int y, int index) {
    const uint8_t* p = f.pixel(x, y);
    return p[0] == pc::dac_to_8bit(static_cast<uint8_t>(index & 63)) &&
           p[1] == pc::dac_to_8bit(static_cast<uint8_t>(index >> 6)) && p[2] == 0;
  }
};

struct LineCase {
  int16_t line;
  uint8_t max_scan_line;  // CRTC 09h before the call (13h: 41h, two lines a row)
  uint16_t expected_compare;
  int16_t expected_rows;
};

class SplitLines : public Split, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SplitLines, LineCompareCountsTheScanLinesOfEachRow) {
  const LineCase& c = GetParam();
  set_crtc(0x09, c.max_scan_line);
  Split_Screen(c.line);
  EXPECT_EQ(line_compare(), c.expected_compare);
  EXPECT_EQ(_SPLIT_ROWS, c.expected_rows);
  EXPECT_EQ(crtc(0x09) & 0xBF, c.max_scan_line & 0xBF) << "the scan lines per row and double scan are kept";
  EXPECT_EQ(crtc(0x07) & 0xEF, 0x1F & 0xEF) << "the overflow's timing bits are kept";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLines,
    ::testing::Values(LineCase{176, 0x41, 351, 24},    // bit 8 in the overflow register
                      LineCase{100, 0x41, 199, 100},
                      LineCase{1, 0x41, 1, 199},       // the first row stays the page's
                      LineCase{0, 0x41, 1, 199},       // clamped to the first row that can be
                      LineCase{-7, 0x41, 1, 199},
                      LineCase{199, 0x41, 397, 1},     // the last row alone
                      LineCase{200, 0x41, 0x3FF, 0},   // nothing split off
                      LineCase{900, 0x41, 0x3FF, 0},
                      LineCase{100, 0x80, 199, 100},   // double scan, one line a row, shown twice
                      LineCase{160, 0x03, 639, 40},    // four scan lines a row: bit 9 in 09h
                      LineCase{50, 0x00, 49, 150},     // one scan line a row
                      LineCase{100, 0x9F, 0x3FF, 100}));  // 64 lines a row: past what the register counts

TEST_F(Split, ThePagesMoveAboveTheStatusBarAndItsPanningIsOff) {
  Split_Screen(176);
  EXPECT_EQ(attribute_mode_control(), 0x61) << "mode 13h's 41h with the panning compatibility bit";
  EXPECT_EQ(_PYOFF[0], 24 * 80);
  EXPECT_EQ(_PYOFF[199], 24 * 80 + 199 * 80);
  EXPECT_EQ(*_PPOFF[1], 24 * 80 + 16000);
  EXPECT_EQ(_SPYOFF[0], 0);
  EXPECT_EQ(_SPYOFF[23], 23 * 80);

  const ScreenRegion bar = Split_Region();
  EXPECT_EQ(bar.rows, _SPYOFF.ptr());
  EXPECT_EQ((std::array<int16_t, 4>{bar.left, bar.top, bar.right, bar.bottom}), (std::array<int16_t, 4>{0, 0, 319, 23}));
  const ScreenRegion page = Page_Region(2);
  EXPECT_EQ(page.rows, _PPOFF[2]);
  EXPECT_EQ((std::array<int16_t, 4>{page.left, page.top, page.right, page.bottom}),
            (std::array<int16_t, 4>{0, 0, 319, 175}));

  // A second split moves the pages again, from the new height.
  Split_Screen(190);
  EXPECT_EQ(_PYOFF[0], 10 * 80);
  EXPECT_EQ(Split_Region().bottom, 9);
  Split_Screen(200);
  EXPECT_EQ(_PYOFF[0], 0);
  EXPECT_LT(Split_Region().bottom, Split_Region().top) << "no split: an empty window";
  EXPECT_EQ(Page_Region(0).bottom, 199);
}

TEST_F(Split, TheWiderVirtualScreenKeepsItsLineWidthInBothRegions) {
  Set_Xy(656, 390);
  Split_Screen(180);
  EXPECT_EQ(_SPYOFF[1], 164);
  EXPECT_EQ(_PYOFF[0], 20 * 164);
  EXPECT_EQ(Page_Region(0).right, 655);
  EXPECT_EQ(Page_Region(0).bottom, 179);
}

TEST_F(Split, TheMonitorShowsThePagePannedAboveAndTheBarUnpannedBelow) {
  program_distinct_palette();
  Split_Screen(176);
  // Every region drawn with the same full-screen bars, each kept to its own
  // rows by its clip window: the page's pixel x has colour 10 + (x & 3), the
  // bar's 20 + (x & 3).
  Use_Region(Page_Region(0));
  for (int16_t x = 0; x < 320; ++x) CBar(x, 0, x, 199, static_cast<uint16_t>(10 + (x & 3)));
  Use_Region(Split_Region());
  for (int16_t x = 0; x < 320; ++x) CBar(x, 0, x, 199, static_cast<uint16_t>(20 + (x & 3)));
  EXPECT_EQ(Get_Pix(_SPYOFF[23], 1), 21) << "the bar's last row";
  EXPECT_EQ(Get_Pix(_PYOFF[0], 1), 11) << "the bar's clip window ends above the page";
  EXPECT_EQ(Get_Pix(_PYOFF[175], 1), 11);
  EXPECT_EQ(Get_Pix(_PYOFF[176], 1), 0) << "the page's clip window ends at the split";

  Hard_Scroll(1, 0);  // one pixel of pel panning on the page
  const pc::Frame& f = shown();
  for (int y : {0, 100, 175}) {
    EXPECT_TRUE(is_colour(f, 0, y, 11)) << "page row " << y << " panned by one pixel";
    EXPECT_TRUE(is_colour(f, 3, y, 10)) << y;
  }
  for (int y : {176, 190, 199}) {
    EXPECT_TRUE(is_colour(f, 0, y, 20)) << "bar row " << y << " not panned";
    EXPECT_TRUE(is_colour(f, 319, y, 23)) << y;
  }

  Hide_Split();
  EXPECT_EQ(line_compare(), 0x3FF);
  const pc::Frame& hidden = shown();
  EXPECT_TRUE(is_colour(hidden, 0, 175, 11));
  EXPECT_TRUE(is_colour(hidden, 0, 176, 0)) << "the page's own rows below the split, never drawn";
  Show_Split();
  EXPECT_EQ(line_compare(), 351);
  EXPECT_TRUE(is_colour(shown(), 0, 176, 20));
}

}  // namespace
