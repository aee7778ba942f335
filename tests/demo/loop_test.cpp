// The demo's frame loop on the emulated machine: pacing, Esc, and the marker.
#include <gtest/gtest.h>

#include "demo/master.h"
#include "display/display.h"
#include "input/input.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using pc::Key;

constexpr pc::PcTime kFrame = 14268123;  // 800 dots x 449 lines at 25.175 MHz

class DemoLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(2);
    MULTI_KEY_FLAG = 0;
    Multi_Clear();
    Demo_Start(state_);
    start_ = pc::machine().now();
  }
  void TearDown() override { Restore_Key(); }

  void at(pc::PcTime when, Key key, bool pressed) {
    pc::Machine& m = pc::machine();
    m.schedule(start_ + when, [&m, key, pressed] { m.keyboard().key_event(key, pressed); });
  }
  static uint8_t pixel(int x, int y) {
    return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(_PPOFF[0][y] + x / 4));
  }

  DemoState state_;
  pc::PcTime start_ = 0;
};

TEST_F(DemoLoop, StartShowsPageZeroOfThePlanarMode) {
  EXPECT_EQ(_VBPL, 80);
  EXPECT_EQ(_POFF, _PPOFF[0]);
  EXPECT_EQ(MULTI_KEY_FLAG, 1);
  EXPECT_EQ(pc::get_vect(9), pc::handler_address(new_key_vect));
}

TEST_F(DemoLoop, EscDuringAFrameEndsTheLoopAfterThatFrame) {
  at(5 * kFrame + kFrame / 2, Key::Escape, true);
  EXPECT_EQ(Demo_Loop(state_), 6u);
  pc::PcTime elapsed = pc::machine().now() - start_;
  EXPECT_GE(elapsed, 6 * kFrame - 100);
  EXPECT_LE(elapsed, 6 * kFrame + 100);
}

TEST_F(DemoLoop, EscAlreadyHeldRunsNoFrame) {
  at(0, Key::Escape, true);
  pc::testing::run_for(pc::kMillisecond);
  EXPECT_EQ(Demo_Loop(state_), 0u);
}

TEST_F(DemoLoop, RunsOneLoopPerDisplayedFrame) {
  at(pc::kSecond + kFrame / 2, Key::Escape, true);
  uint64_t shown_before = pc::machine().frames_shown();
  uint32_t frames = Demo_Loop(state_);
  // Esc comes in the frame that ends just after 71 frame times.
  EXPECT_EQ(frames, 71u);
  EXPECT_EQ(pc::machine().frames_shown() - shown_before, frames);
}

TEST_F(DemoLoop, HeldCursorKeyMovesTheMarkerEachFrame) {
  at(0, Key::Right, true);
  at(10 * kFrame + kFrame / 2, Key::Right, false);
  at(12 * kFrame + kFrame / 2, Key::Escape, true);
  EXPECT_EQ(Demo_Loop(state_), 13u);
  // The key came in during the first frame's wait: frames 2 to 11 saw it.
  EXPECT_EQ(state_.x, 130);
  EXPECT_EQ(state_.y, 60);
  EXPECT_EQ(pixel(130, 60), pixel(149, 79));
  EXPECT_EQ(pixel(130, 60), pixel(140, 70));
  EXPECT_NE(pixel(129, 60), pixel(130, 60)) << "the playfield came back where the marker was";
  EXPECT_NE(pixel(150, 60), pixel(130, 60));
}

TEST_F(DemoLoop, EndRestoresTheKeyboardAndTheHeap) {
  uint32_t free_at_start = pc::far_core_left();
  at(2 * kFrame, Key::Escape, true);
  Demo_Loop(state_);
  testing::internal::CaptureStdout();
  Demo_End();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(MULTI_KEY_FLAG, 0);
  EXPECT_EQ(printed, "Thank You!:" + std::to_string(free_at_start));
}

}  // namespace
