// Loops that wait for a key without a retrace wait of their own: each query
// lets a moment of PC time pass, so the key arrives and the loop ends.
#include <gtest/gtest.h>

#include "display/display.h"
#include "input/input.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using pc::Key;
using pc::kMillisecond;

class PollingLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    MULTI_KEY_FLAG = 0;
    Multi_Clear();
    pc::Machine& m = pc::machine();
    m.schedule(50 * kMillisecond, [&m] { m.keyboard().key_event(Key::Space, true); });
  }
  void TearDown() override { Restore_Key(); }

  // The loop ran until the key came, and no longer than a moment after it.
  static void expect_ended_at_the_key(uint64_t passes) {
    const pc::PcTime now = pc::machine().now();
    EXPECT_GE(now, 50 * kMillisecond);
    EXPECT_LT(now, 50 * kMillisecond + 100 * pc::kMicrosecond);
    EXPECT_GT(passes, 1000u);  // it did wait
  }
};

TEST_F(PollingLoops, MultiKbhitLoopEndsWhenItsKeyArrives) {
  Vga_Plane();
  Multi_Key();
  uint64_t passes = 0;
  while (!Multi_Kbhit()) ASSERT_LT(++passes, 10'000'000u) << "no PC time passes in the loop";
  expect_ended_at_the_key(passes);
}

TEST_F(PollingLoops, ActionKeyLoopEndsWhenItsKeyArrives) {
  uint64_t passes = 0;
  uint16_t key = 0;
  while ((key = Action_Key()) == 0) ASSERT_LT(++passes, 10'000'000u) << "no PC time passes in the loop";
  EXPECT_EQ(key, ' ');
  expect_ended_at_the_key(passes);
}

TEST_F(PollingLoops, BiosKeyboardStatusLoopEndsWhenItsKeyArrives) {
  uint64_t passes = 0;
  for (;;) {
    pc::Regs regs;
    regs.set_ah(0x01);
    pc::int86(0x16, regs);
    if (!regs.zero) break;
    ASSERT_LT(++passes, 10'000'000u) << "no PC time passes in the loop";
  }
  expect_ended_at_the_key(passes);
}

TEST_F(PollingLoops, KeyboardControllerStatusLoopEndsWhenItsByteArrives) {
  pc::disable();  // a program that polls port 64h with the keyboard interrupt off
  uint64_t passes = 0;
  while (!(pc::in_byte(0x64) & 0x01)) ASSERT_LT(++passes, 10'000'000u) << "no PC time passes in the loop";
  EXPECT_EQ(pc::in_byte(0x60), 0x39);  // Space's make code
  expect_ended_at_the_key(passes);
  pc::enable();
}

}  // namespace
