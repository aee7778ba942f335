// The demo's key bindings, tested in their order against tables of key states.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "demo/master.h"

namespace {

// One call of Demo_Keys: the scan codes held together, the state going in and the state expected
// out. The order of the codes in held has no effect, since the test only sets flags from them; the
// order under test is the one inside Demo_Keys.
struct KeyCase {
  const char* name;
  std::vector<uint8_t> held;
  DemoState before;
  DemoState after;
};

// Test names carry the case's name; the value itself prints as that name too.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// VirX and VirY are left at their DemoState defaults, in before and after alike.
DemoState at(int16_t x, int16_t y, int16_t step, int8_t scroll = 10, int16_t mode = 0) {
  DemoState s;
  s.x = x;
  s.y = y;
  s.VorlanSpeed = step;
  s.ScrollSpeed = scroll;
  s.mode = mode;
  return s;
}

class DemoKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DemoKeys, ApplyInTheirOrder) {
  // Indexed by scan code, with zero for a key that is up, so a case may only hold codes below 128.
  std::array<int8_t, 128> keys{};
  for (uint8_t code : GetParam().held) keys[code] = 1;
  DemoState state = GetParam().before;
  Demo_Keys(state, keys.data());
  const DemoState& want = GetParam().after;
  EXPECT_EQ(state.x, want.x);
  EXPECT_EQ(state.y, want.y);
  EXPECT_EQ(state.VorlanSpeed, want.VorlanSpeed);
  EXPECT_EQ(state.ScrollSpeed, want.ScrollSpeed);
  EXPECT_EQ(state.mode, want.mode);
  // No case gives VirX or VirY a value of its own, so these two checks hold the key bindings to
  // leaving both alone.
  EXPECT_EQ(state.VirX, want.VirX);
  EXPECT_EQ(state.VirY, want.VirY);
}

// Cases with two keys pin the order. LeftThenRightAtZero: left takes 0 to -4, clamped to 0, then
// right gives 4; the other way round would end at 0. MoveUsesTheStepFromBeforeTheFKeys: x goes
// from 100 to 99 by the old step of 1, and only then does the step become 4. The case names become
// test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Bindings, DemoKeys,
    ::testing::Values(
        KeyCase{"NothingHeld", {}, at(120, 60, 1), at(120, 60, 1)},
        KeyCase{"EscIsNotAFrameBinding", {0x01}, at(120, 60, 1), at(120, 60, 1)},
        KeyCase{"LeftClampsAtZero", {0x4B}, at(3, 60, 4), at(0, 60, 4)},
        KeyCase{"LeftReachingZeroStaysZero", {0x4B}, at(1, 60, 1), at(0, 60, 1)},
        KeyCase{"RightClampsAt300", {0x4D}, at(299, 60, 1), at(300, 60, 1)},
        KeyCase{"RightFarBelowTheClamp", {0x4D}, at(100, 60, 3), at(103, 60, 3)},
        KeyCase{"LeftThenRightAtZero", {0x4B, 0x4D}, at(0, 60, 4), at(4, 60, 4)},
        KeyCase{"UpClampsAt24", {0x48}, at(120, 26, 4), at(120, 24, 4)},
        KeyCase{"DownClampsAt180", {0x50}, at(120, 178, 4), at(120, 180, 4)},
        KeyCase{"UpThenDownAtTheTop", {0x48, 0x50}, at(120, 24, 2), at(120, 26, 2)},
        KeyCase{"LeftAndRightSetTheModeToZero", {0x4D}, at(120, 60, 1, 10, 5), at(121, 60, 1, 10, 0)},
        KeyCase{"UpKeepsTheMode", {0x48}, at(120, 60, 1, 10, 5), at(120, 59, 1, 10, 5)},
        KeyCase{"F1ThenF5GivesTheLater", {0x3B, 0x3F}, at(120, 60, 1), at(120, 60, 1, 80)},
        KeyCase{"F2", {0x3C}, at(120, 60, 1), at(120, 60, 1, 5)},
        KeyCase{"F4", {0x3E}, at(120, 60, 1), at(120, 60, 1, 40)},
        KeyCase{"F1StopsTheScroll", {0x3B}, at(120, 60, 1), at(120, 60, 1, 0)},
        KeyCase{"F6ThenF9GivesTheLater", {0x40, 0x43}, at(120, 60, 2), at(120, 60, 4)},
        KeyCase{"F7", {0x41}, at(120, 60, 1), at(120, 60, 2)},
        KeyCase{"F8", {0x42}, at(120, 60, 1), at(120, 60, 3)},
        KeyCase{"MoveUsesTheStepFromBeforeTheFKeys", {0x4B, 0x43}, at(100, 60, 1), at(99, 60, 4)}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
