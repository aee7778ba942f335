// Triple buffering: which page is drawn and which shown, and when a flip
// waits, for programs faster and slower than a frame.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "platform/machine/machine.h"
#include "platform/vga/dac.h"
#include "tests/support/test_machine.h"

namespace {

constexpr pc::PcTime kFrame = 14'268'124;

class Triple : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    LogicFlag = 0;
    Vga_Plane();
    // Colour n + 1 is red level n + 1: page n is filled with it.
    pc::out_byte(0x3C8, 1);
    for (int n = 0; n < 3; ++n) {
      pc::out_byte(0x3C9, static_cast<uint8_t>(n + 1));
      pc::out_byte(0x3C9, 0);
      pc::out_byte(0x3C9, 0);
    }
    for (int16_t n = 0; n < 3; ++n) {
      Use_Region(Page_Region(n));
      CBar(0, 0, 319, 199, static_cast<uint16_t>(n + 1));
    }
  }
  // The page each frame shown from `first` on showed, by its colour.
  static std::vector<int> pages_shown_from(uint64_t first) {
    std::vector<int> pages;
    const auto& frames = pc::testing::capture().frames();
    const auto& shown = pc::testing::capture().shown();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (shown[i].number < first) continue;
      const uint8_t red = frames[i].pixel(0, 0)[0];
      int page = -1;
      for (int n = 0; n < 3; ++n)
        if (red == pc::dac_to_8bit(static_cast<uint8_t>(n + 1))) page = n;
      pages.push_back(page);
    }
    return pages;
  }
  static uint16_t displayed_page_start() { return pc::machine().vga().displayed_start_address(); }
  // The drawing page is never the one on the screen.
  static void expect_drawn_page_hidden() {
    EXPECT_NE(*_PPOFF[Triple_Drawn()], displayed_page_start()) << "drawing into the page on the screen";
    EXPECT_EQ(_POFF, _PPOFF[Triple_Drawn()]);
  }
};

TEST_F(Triple, InitShowsPageZeroAndDrawsIntoPageOne) {
  ASSERT_EQ(Triple_Init(), 1);
  EXPECT_EQ(Triple_Shown(), 0);
  EXPECT_EQ(Triple_Drawn(), 1);
  EXPECT_EQ(_POFF, _PPOFF[1]);
  EXPECT_EQ(displayed_page_start(), 0);
}

TEST_F(Triple, AProgramFasterThanAFrameFlipsOncePerFrameAndShowsEveryPage) {
  ASSERT_EQ(Triple_Init(), 1);
  pc::Machine& m = pc::machine();
  const uint64_t first_frame = m.frames_shown() + 1;
  std::vector<pc::PcTime> flips;
  for (int i = 0; i < 30; ++i) {
    pc::testing::run_for(2 * pc::kMillisecond);  // the frame's drawing
    expect_drawn_page_hidden();
    Triple_Flip();
    flips.push_back(m.now());
    expect_drawn_page_hidden();
  }
  // The first flip has a page free; from the second on each waits for the
  // retrace that shows the page before.
  for (size_t i = 2; i < flips.size(); ++i) EXPECT_NEAR(double(flips[i] - flips[i - 1]), double(kFrame), 100.0) << i;
  pc::testing::run_for(3 * kFrame);
  const std::vector<int> pages = pages_shown_from(first_frame);
  ASSERT_GE(pages.size(), 30u);
  // Page 0 until the first flip is taken, then 1, 2, 0, ... a frame each.
  size_t i = 0;
  while (i < pages.size() && pages[i] == 0) ++i;
  for (int k = 0; k < 29; ++k, ++i) ASSERT_EQ(pages[i], (k + 1) % 3) << "frame " << i;
}

TEST_F(Triple, AProgramSlowerThanAFrameNeverWaitsAndSkipsNoPage) {
  ASSERT_EQ(Triple_Init(), 1);
  pc::Machine& m = pc::machine();
  const uint64_t first_frame = m.frames_shown() + 1;
  const pc::PcTime work = kFrame + kFrame / 3;
  for (int i = 0; i < 20; ++i) {
    pc::testing::run_for(work);
    expect_drawn_page_hidden();
    const pc::PcTime before = m.now();
    Triple_Flip();
    EXPECT_LT(m.now() - before, 50 * pc::kMicrosecond) << "flip " << i << " waited";
    expect_drawn_page_hidden();
  }
  pc::testing::run_for(2 * kFrame);
  // Each page in turn, one or two frames each, none skipped.
  const std::vector<int> pages = pages_shown_from(first_frame);
  std::vector<int> order;
  for (int p : pages)
    if (order.empty() || order.back() != p) order.push_back(p);
  ASSERT_EQ(order.size(), 21u);
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], static_cast<int>(k % 3)) << k;
}

TEST_F(Triple, ShownFollowsTheRetraceThatTakesTheFlippedPage) {
  ASSERT_EQ(Triple_Init(), 1);
  Triple_Flip();
  EXPECT_EQ(Triple_Shown(), 0) << "page 1 waits for the retrace";
  EXPECT_EQ(Triple_Drawn(), 2);
  pc::testing::run_for(kFrame);
  EXPECT_EQ(Triple_Shown(), 1);
  EXPECT_EQ(displayed_page_start(), *_PPOFF[1]);
  Triple_Flip();
  EXPECT_EQ(Triple_Drawn(), 0);
  pc::testing::run_for(kFrame);
  EXPECT_EQ(Triple_Shown(), 2);
}

TEST_F(Triple, ThePagesFollowTheSplitScreensLayout) {
  Split_Screen(176);
  ASSERT_EQ(Triple_Init(), 1);
  EXPECT_EQ(displayed_page_start(), 24 * 80);
  Triple_Flip();
  pc::testing::run_for(kFrame);
  EXPECT_EQ(displayed_page_start(), 24 * 80 + 16000);
}

TEST_F(Triple, RefusesAGeometryWithoutRoomForThreePages) {
  Set_Xy(656, 390);
  _POFF = _PPOFF[0];
  EXPECT_EQ(Triple_Init(), 0);
  EXPECT_EQ(_POFF, _PPOFF[0]) << "nothing changed";
  Set_Xy(320, 270);  // 810 rows: more than the row table holds
  EXPECT_EQ(Triple_Init(), 0);
  Set_Xy(320, 266);  // three pages are 63840 bytes of a plane's 65536
  EXPECT_EQ(Triple_Init(), 1);
  Split_Screen(180);  // and 1600 bytes of status bar still fit below them
  EXPECT_EQ(Triple_Init(), 1);
  Split_Screen(170);  // 2400 do not
  EXPECT_EQ(Triple_Init(), 0);
}

}  // namespace
