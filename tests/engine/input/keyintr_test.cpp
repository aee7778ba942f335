// The multi-key handler fed through the emulated keyboard controller.
#include <gtest/gtest.h>

#include <algorithm>

#include "input/input.h"
#include "platform/machine/devices.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "platform/chips/port_bus.h"
#include "tests/support/test_machine.h"

namespace {

using pc::Key;
using pc::PortAccess;

// Machine time allowed after each key event, so the byte reaches the handler through the emulated
// controller before a test looks at the table.
constexpr pc::PcTime kSettle = 20 * pc::kMillisecond;

// Keys go in as events on the emulated keyboard, and the tests read the results back from the
// handler's globals. A test calls Multi_Key() itself, since SetUp leaves the handler uninstalled.
class KeyHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless();
    // The handler's globals outlive the machine between tests.
    MULTI_KEY_FLAG = 0;
    // Multi_Clear() empties the table but leaves this count as it is, so it is zeroed separately.
    _key_press = 0;
    Multi_Clear();
  }
  void TearDown() override { Restore_Key(); }

  void press(Key key) {
    pc::machine().keyboard().key_event(key, true);
    pc::testing::run_for(kSettle);
  }
  void release(Key key) {
    pc::machine().keyboard().key_event(key, false);
    pc::testing::run_for(kSettle);
  }
};

// At least five reads of port 60h show that repeated make codes really arrived. The count stays at
// 1 because a make code for an entry already set adds nothing.
TEST_F(KeyHandler, HeldKeyCountsOnceThroughTypematicRepeats) {
  Multi_Key();
  pc::PortTrace trace(pc::ports());
  press(Key::A);
  pc::testing::run_for(1500 * pc::kMillisecond);
  auto data_reads = std::count_if(trace.accesses().begin(), trace.accesses().end(), [](const PortAccess& a) {
    return a.kind == PortAccess::Kind::In && a.port == 0x60;
  });
  EXPECT_GE(data_reads, 5) << "the keyboard repeated the make code";
  EXPECT_EQ(_key[0x1E], 1);
  EXPECT_EQ(_key_press, 1);
  release(Key::A);
  EXPECT_EQ(_key[0x1E], 0);
  EXPECT_EQ(_key_press, 0);
}

TEST_F(KeyHandler, ManyKeysAreHeldAtOnce) {
  Multi_Key();
  press(Key::A);
  press(Key::S);
  press(Key::Space);
  EXPECT_EQ(_key[0x1E], 1);
  EXPECT_EQ(_key[0x1F], 1);
  EXPECT_EQ(_key[0x39], 1);
  EXPECT_EQ(_key_press, 3);
  release(Key::S);
  EXPECT_EQ(_key[0x1F], 0);
  EXPECT_EQ(_key[0x1E], 1);
  EXPECT_EQ(_key_press, 2);
}

// The search for the end-of-interrupt write, 20h to port 20h, starts at the read of A's make code,
// so an acknowledgement sent before that read would not satisfy it.
TEST_F(KeyHandler, EachByteIsAcknowledgedAtTheInterruptController) {
  Multi_Key();
  pc::PortTrace trace(pc::ports());
  press(Key::A);
  std::vector<PortAccess> all = trace.accesses();
  auto read = std::find(all.begin(), all.end(), PortAccess{PortAccess::Kind::In, 0x60, 0x1E});
  ASSERT_NE(read, all.end());
  EXPECT_NE(std::find(read, all.end(), PortAccess{PortAccess::Kind::Out, 0x20, 0x20}), all.end());
  auto port_b = std::find_if(all.begin(), all.end(), [](const PortAccess& a) { return a.port == 0x61; });
  EXPECT_EQ(port_b, all.end()) << "the handler leaves port 61h alone";
}

struct GreyKey {
  Key key;
  uint8_t entry;
};

class GreyKeys : public KeyHandler, public ::testing::WithParamInterface<GreyKey> {};

// A grey key sends E0h before its scan code. With the top bit taken as the release flag, E0h means
// a release of 60h. That entry is already clear, so the count must not drop, and Up still ends
// with entry 48h set and a count of 1.
TEST_P(GreyKeys, SetTheEntriesOfTheirKeypadTwins) {
  Multi_Key();
  press(GetParam().key);
  EXPECT_EQ(_key[GetParam().entry], 1);
  EXPECT_EQ(_key[0x60], 0) << "the E0 prefix reads as a release of 60h";
  EXPECT_EQ(_key_press, 1);
  release(GetParam().key);
  EXPECT_EQ(_key[GetParam().entry], 0);
  EXPECT_EQ(_key_press, 0);
}

INSTANTIATE_TEST_SUITE_P(CursorBlock, GreyKeys,
                         ::testing::Values(GreyKey{Key::Up, 0x48}, GreyKey{Key::Left, 0x4B},
                                           GreyKey{Key::Right, 0x4D}, GreyKey{Key::Down, 0x50}));

// The release finds its entry already 0 and therefore does not lower the count, which stays at 1
// until something resets it.
TEST_F(KeyHandler, ClearWhileHeldLeavesTheCountAndTheLaterReleaseChangesNothing) {
  Multi_Key();
  press(Key::A);
  Multi_Clear();
  EXPECT_EQ(_key[0x1E], 0);
  EXPECT_EQ(_key_press, 1);
  release(Key::A);
  EXPECT_EQ(_key[0x1E], 0);
  EXPECT_EQ(_key_press, 1);
}

TEST_F(KeyHandler, KbhitAnswersWhetherAnyKeyIsHeld) {
  EXPECT_EQ(Multi_Kbhit(), 0);
  // The highest index a seven-bit scan code can give, set by hand to prove that the scan reaches
  // the end of the table.
  _key[0x7F] = 1;
  EXPECT_EQ(Multi_Kbhit(), 1);
  Multi_Clear();
  Multi_Key();
  press(Key::Escape);
  EXPECT_EQ(Multi_Kbhit(), 1);
  release(Key::Escape);
  EXPECT_EQ(Multi_Kbhit(), 0);
}

TEST_F(KeyHandler, InstallingTwiceAndRestoringOnceBringsBackTheFirstVector) {
  pc::InterruptVector before = pc::get_vect(9);
  Multi_Key();
  EXPECT_EQ(MULTI_KEY_FLAG, 1);
  EXPECT_EQ(pc::get_vect(9), pc::handler_address(new_key_vect));
  Multi_Key();
  // A second install that saved the vector again would store the handler's own address here, and
  // Restore_Key() could no longer bring back the first one.
  EXPECT_EQ(old_key_vect, before);
  Restore_Key();
  EXPECT_EQ(pc::get_vect(9), before);
  EXPECT_EQ(MULTI_KEY_FLAG, 0);
  Restore_Key();
  EXPECT_EQ(pc::get_vect(9), before);
}

TEST_F(KeyHandler, TableKeepsItsStateAcrossInstallAndRestore) {
  Multi_Key();
  press(Key::A);
  Restore_Key();
  EXPECT_EQ(_key[0x1E], 1);
  Multi_Key();
  EXPECT_EQ(_key[0x1E], 1);
}

TEST_F(KeyHandler, BiosSeesNoKeysWhileInstalled) {
  namespace map = pc::memory_map;
  Multi_Key();
  press(Key::A);
  release(Key::A);
  // Equal head and tail pointers mean that the BIOS type-ahead buffer is empty.
  EXPECT_EQ(pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardHead),
            pc::peek_word(map::kBiosDataSegment, map::kBdaKeyboardTail));
  EXPECT_EQ(Action_Key(), 0);
  Restore_Key();
  press(Key::A);
  release(Key::A);
  EXPECT_EQ(Action_Key(), 'a');
}

}  // namespace
