// Colour cycling, step by step and from the timer tick.
#include <algorithm>
#include <vector>

#include "palette/palette.h"
#include "tests/engine/palette/palette_fixture.h"

namespace palette_test {
namespace {

using Cycling = PaletteTest;

// The user tick vector, which the BIOS timer interrupt calls on each tick.
constexpr uint8_t kUserTick = 0x1C;

// Entries first..last of `colours` rotated by n places towards lower entries.
Colours rotated_down(Colours colours, int first, int last, int n) {
  // The copy is needed because entries are overwritten while later ones still have to be read. For
  // 32 to 47 with n = 1, entry 32 takes the colour of 33, and entry 47 wraps round to take that of
  // 32.
  const Colours old = colours;
  const int length = last - first + 1;
  for (int j = 0; j < length; ++j)
    for (int c = 0; c < 3; ++c) colours[3 * (first + j) + c] = old[3 * (first + (j + n) % length) + c];
  return colours;
}

// Lets time pass until the BIOS has counted n more timer ticks.
void run_ticks(uint32_t n) {
  // Advancing in steps of a millisecond, far shorter than a tick of about 55 ms, stops the machine
  // soon after the wanted tick and well before the next.
  const uint32_t target = bios_ticks() + n;
  while (bios_ticks() < target) pc::testing::run_for(pc::kMillisecond);
}

// Both the first entry and the length must match. The length is in bytes, three to a colour, so 16
// entries make 48.
size_t loads_from(const DacLoads& loads, uint8_t first, size_t bytes) {
  size_t count = 0;
  for (const DacLoad& load : loads.loads()) count += (load.first == first && load.data.size() == bytes);
  return count;
}

// A handler of another program on vector 1Ch, there before cycling starts.
int g_previous_calls = 0;
// Null while no test is watching. It points to a local object of the running test, so TearDown
// clears it before a later tick could follow it.
const DacLoads* g_watched_loads = nullptr;
// Holds the number of palette loads seen at each call of the previous handler, which shows whether
// the rotation came before or after the chaining.
std::vector<size_t> g_loads_at_previous_call;
void previous_tick_handler() {
  ++g_previous_calls;
  if (g_watched_loads) g_loads_at_previous_call.push_back(g_watched_loads->loads().size());
}

// Puts a counting handler on the tick vector before cycling starts, so the tests can check that
// cycling passes each tick on and later puts this same handler back.
class CyclingWithPreviousHandler : public Cycling {
 protected:
  void SetUp() override {
    Cycling::SetUp();
    g_previous_calls = 0;
    g_watched_loads = nullptr;
    g_loads_at_previous_call.clear();
    pc::set_vect(kUserTick, previous_tick_handler);
  }
  void TearDown() override { g_watched_loads = nullptr; }
};

// The colour at start moves to end and the others shift one place towards start. From ABC in
// entries 10 to 12, a call with 10, 12 gives BCA and one with 12, 10 gives CAB. Equal ends change
// nothing.
TEST_F(Cycling, RotateMovesTheStartColourToTheEndInEitherDirection) {
  struct Case {
    uint8_t start, end;
    const char* after;  // colours of entries 10, 11, 12
  };
  const Case cases[] = {{10, 12, "BCA"}, {12, 10, "CAB"}, {11, 11, "ABC"}, {10, 11, "BAC"}, {12, 11, "ACB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Rotate_Cycle(" << int{c.start} << ", " << int{c.end} << ")");
    Colours colours = pattern(1);
    for (int e = 0; e < 3; ++e)
      for (int k = 0; k < 3; ++k) colours[3 * (10 + e) + k] = static_cast<uint8_t>('A' + e);
    write_buffer(Temp_Pal, colours);
    Rotate_Cycle(c.start, c.end, 0);
    Colours expected = colours;
    for (int e = 0; e < 3; ++e)
      for (int k = 0; k < 3; ++k) expected[3 * (10 + e) + k] = static_cast<uint8_t>(c.after[e]);
    EXPECT_EQ(read_buffer(Temp_Pal), expected);
    const Colours shown = dac_contents();
    const int low = std::min(c.start, c.end), high = std::max(c.start, c.end);
    // The DAC keeps six bits per component, so 'A' (41h) reads back as 01h. The comparison stops
    // at the ends of the range because entries outside it are not loaded.
    for (int i = 3 * low; i < 3 * (high + 1); ++i) EXPECT_EQ(shown[i], expected[i] & 0x3F) << "byte " << i;
  }
}

// One load covers the range from its lower end whichever way it is given: 47, 32 starts at entry
// 32 and sends 16 colours, 48 bytes.
TEST_F(Cycling, RotateLoadsExactlyItsRange) {
  struct Case {
    uint8_t start, end, first;
    size_t bytes;
  };
  for (Case c : {Case{7, 7, 7, 3}, Case{0, 255, 0, 768}, Case{255, 0, 0, 768}, Case{47, 32, 32, 48}}) {
    SCOPED_TRACE(testing::Message() << "Rotate_Cycle(" << int{c.start} << ", " << int{c.end} << ")");
    write_buffer(Temp_Pal, pattern(2));
    DacLoads loads;
    Rotate_Cycle(c.start, c.end, 0);
    ASSERT_EQ(loads.loads().size(), 1u);
    EXPECT_EQ(loads.loads()[0].first, c.first);
    EXPECT_EQ(loads.loads()[0].data.size(), c.bytes);
  }
  write_buffer(Temp_Pal, pattern(3));
  Rotate_Cycle(0, 255, 0);
  EXPECT_EQ(dac_contents(), rotated_down(pattern(3), 0, 255, 1));
}

TEST_F(Cycling, StepByStepCyclingComesRoundAndBecomesTheReference) {
  write_buffer(Main_Pal, pattern(4));
  Set_BPal(Main_Pal);
  Set_Cycle_Alone();
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(4));
  // Sixteen steps bring the 16 entries full circle, so step 16 must equal the starting pattern.
  for (int step = 1; step <= 16; ++step) {
    Rotate_Cycle(32, 47, 0);
    ASSERT_EQ(read_buffer(Temp_Pal), rotated_down(pattern(4), 32, 47, step % 16)) << "step " << step;
  }
  Rotate_Cycle(47, 32, 0);  // back one: the range now rotated 15 places down
  // Stepping works in Temp_Pal and on the DAC. Main_Pal keeps the old colours until
  // Restore_Cycle_Alone() gives it what the DAC shows.
  EXPECT_EQ(read_buffer(Main_Pal), pattern(4));
  Restore_Cycle_Alone();
  EXPECT_EQ(read_buffer(Main_Pal), rotated_down(pattern(4), 32, 47, 15));
  EXPECT_EQ(read_buffer(Main_Pal), dac_contents());
}

TEST_F(Cycling, RotateWaitsItsPauseAfterTheLoad) {
  write_buffer(Temp_Pal, pattern(5));
  const pc::PcTime start = pc::machine().now();
  Rotate_Cycle(10, 20, 50);
  const pc::PcTime elapsed = pc::machine().now() - start;
  EXPECT_GE(elapsed, 50 * pc::kMillisecond);
  // The upper limit leaves one frame for the load's wait on the display, and a millisecond of
  // slack.
  EXPECT_LE(elapsed, 50 * pc::kMillisecond + kFrame + pc::kMillisecond);
}

TEST_F(Cycling, ByTheTickItRotatesAboutOnceASecondWhileTheBiosTickGoesOn) {
  write_buffer(Main_Pal, pattern(6));
  Set_BPal(Main_Pal);
  // The tick count carries over from earlier cycling, so it is zeroed to make the first rotation
  // fall on a known tick.
  cycle_count = 0;
  const pc::InterruptVector before = pc::get_vect(kUserTick);
  const uint32_t first_tick = bios_ticks();
  DacLoads loads;
  Set_Cycle(32, 47, 17);
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(6));
  EXPECT_NE(pc::get_vect(kUserTick), before);
  pc::testing::run_for(10 * pc::kSecond);
  const uint32_t ticks = bios_ticks() - first_tick;
  EXPECT_NEAR(ticks, 182, 1);  // 18.2 ticks a second
  const size_t rotations = loads_from(loads, 32, 48);
  EXPECT_EQ(loads.loads().size(), rotations);
  // A delay of 17 lets 17 ticks pass and rotates on the next, so 182 ticks give 10 rotations.
  EXPECT_EQ(rotations, ticks / 18);  // every 18th tick
  EXPECT_GE(rotations, 9u);
  EXPECT_LE(rotations, 11u);

  Restore_Cycle();
  EXPECT_EQ(pc::get_vect(kUserTick), before);
  EXPECT_EQ(read_buffer(Main_Pal), dac_contents());
  // The range has 16 entries, so the displacement is the number of rotations modulo 16.
  EXPECT_EQ(read_buffer(Main_Pal), rotated_down(pattern(6), 32, 47, static_cast<int>(rotations % 16)));
  loads.clear();
  pc::testing::run_for(2 * pc::kSecond);
  EXPECT_TRUE(loads.loads().empty());
}

TEST_F(Cycling, DelayZeroRotatesAtEveryTick) {
  write_buffer(Main_Pal, pattern(7));
  cycle_count = 0;
  const uint32_t first_tick = bios_ticks();
  DacLoads loads;
  Set_Cycle(100, 90, 0);
  pc::testing::run_for(pc::kSecond);
  const uint32_t ticks = bios_ticks() - first_tick;
  // The range 100 down to 90 holds 11 colours, loaded as 33 bytes from entry 90.
  EXPECT_EQ(loads_from(loads, 90, 33), ticks);
  Restore_Cycle();
  EXPECT_EQ(read_buffer(Main_Pal), dac_contents());
}

TEST_F(CyclingWithPreviousHandler, ChainsToThePreviousHandlerAfterRotating) {
  cycle_count = 0;
  DacLoads loads;
  g_watched_loads = &loads;
  const uint32_t first_tick = bios_ticks();
  Set_Cycle(32, 47, 0);
  pc::testing::run_for(pc::kSecond);
  const uint32_t ticks = bios_ticks() - first_tick;
  EXPECT_EQ(g_previous_calls, static_cast<int>(ticks));
  ASSERT_EQ(g_loads_at_previous_call.size(), ticks);
  // The first call must already see one load, the second two, and so on. A count one lower would
  // mean that the old handler ran first.
  for (size_t k = 0; k < g_loads_at_previous_call.size(); ++k)
    EXPECT_EQ(g_loads_at_previous_call[k], k + 1) << "tick " << k << " chained before its rotation";
  Restore_Cycle();
  EXPECT_EQ(pc::get_vect(kUserTick), pc::handler_address(previous_tick_handler));
}

// The second call copies Main_Pal to Temp_Pal again and replaces the range, but must keep the
// saved vector. The old handler is still called once per tick, five times in five ticks, and loads
// come from the new range alone: 8 entries, 24 bytes.
TEST_F(CyclingWithPreviousHandler, SecondSetCycleTakesTheNewRangeWithoutInstallingTwice) {
  cycle_count = 0;
  write_buffer(Main_Pal, pattern(8));
  Set_Cycle(32, 47, 0);
  run_ticks(3);
  write_buffer(Main_Pal, pattern(9));
  DacLoads loads;
  Set_Cycle(64, 71, 0);
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(9));
  const int calls_before = g_previous_calls;
  run_ticks(5);
  EXPECT_EQ(g_previous_calls - calls_before, 5);
  EXPECT_EQ(loads_from(loads, 64, 24), 5u);
  EXPECT_EQ(loads.loads().size(), 5u);
  Restore_Cycle();
  EXPECT_EQ(pc::get_vect(kUserTick), pc::handler_address(previous_tick_handler));
  run_ticks(2);
  // Five calls while cycling and two after the restore, when the vector leads straight to the old
  // handler again.
  EXPECT_EQ(g_previous_calls - calls_before, 7);
}

// Without cycling installed, Restore_Cycle() still copies the DAC to Main_Pal but leaves the
// vector as it found it, so a repeated call does no harm to another program's handler.
TEST_F(CyclingWithPreviousHandler, RestoreWhileIdleLeavesTheVectorAlone) {
  load_dac(pattern(10));
  Restore_Cycle();
  EXPECT_EQ(pc::get_vect(kUserTick), pc::handler_address(previous_tick_handler));
  EXPECT_EQ(read_buffer(Main_Pal), pattern(10));
  Set_Cycle(1, 2, 0);
  Restore_Cycle();
  Restore_Cycle();
  EXPECT_EQ(pc::get_vect(kUserTick), pc::handler_address(previous_tick_handler));
}

// Stopping does not reset the count. Ten ticks before the stop and seven after the restart make
// 17, still without a rotation, and the next tick is the 18th and rotates.
TEST_F(Cycling, ASecondStartContinuesTheTickCount) {
  cycle_count = 0;
  DacLoads loads;
  Set_Cycle(32, 47, 17);
  run_ticks(10);
  Restore_Cycle();
  EXPECT_EQ(cycle_count, 10);
  EXPECT_TRUE(loads.loads().empty());
  loads.clear();
  Set_Cycle(32, 47, 17);
  EXPECT_EQ(cycle_count, 10);
  run_ticks(7);
  EXPECT_EQ(loads_from(loads, 32, 48), 0u);
  run_ticks(1);
  EXPECT_EQ(loads_from(loads, 32, 48), 1u);
  Restore_Cycle();
}

}  // namespace
}  // namespace palette_test
