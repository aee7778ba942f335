// The virtual and the real clock, and a program polling the VGA status on
// the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/time/real_clock.h"
#include "platform/time/virtual_clock.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

using HostClock = std::chrono::steady_clock;

TEST(VirtualClock, MovesOnlyWhenAdvancedAndNeverBack) {
  VirtualClock clock;
  EXPECT_EQ(clock.now(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(clock.now(), 0u);
  clock.advance_to(123 * kMillisecond);
  EXPECT_EQ(clock.now(), 123 * kMillisecond);
  clock.advance_to(5);
  EXPECT_EQ(clock.now(), 123 * kMillisecond);
}

TEST(RealClock, JumpsToTheHostOnlyAfterALongStall) {
  auto constructed = HostClock::now();
  RealClock clock;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  PcTime t = clock.now();
  // A short stall is made up by stepping, so nothing the program polls is skipped.
  if (HostClock::now() - constructed < std::chrono::milliseconds(40)) {
    EXPECT_EQ(t, 0u);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  t = clock.now();
  EXPECT_GE(t, 60 * kMillisecond);
  EXPECT_LT(t, 10 * kSecond);
}

// A recording's clock: however long the host stalls, PC time only steps.
TEST(RealClock, WithJumpsOffNeverJumpsAndHeldHostTimeDoesNotCount) {
  RealClock steady(RealClock::Jumps::Never);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(steady.now(), 0u);
  // Held host time is taken out: the host is no longer ahead, so a step
  // ahead of it waits again, as if the stall had never been.
  RealClock held;
  const auto stalled = HostClock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  held.hold(HostClock::now() - stalled);
  EXPECT_EQ(held.now(), 0u);
  const auto before = HostClock::now();
  held.advance_to(30 * kMillisecond);
  EXPECT_GE(HostClock::now() - before, std::chrono::milliseconds(20));
}

TEST(RealClock, AdvanceStopsExactlyAtTheMomentAndSleepsWhenAhead) {
  RealClock clock;
  PcTime start = clock.now();
  // Small steps land exactly where asked: nothing in between is skipped.
  clock.advance_to(start + 100 * kMicrosecond);
  EXPECT_EQ(clock.now(), start + 100 * kMicrosecond);
  auto host_before = HostClock::now();
  clock.advance_to(start + 30 * kMillisecond);
  auto slept = HostClock::now() - host_before;
  EXPECT_GE(slept, std::chrono::milliseconds(25));  // waited for the host to catch up
  EXPECT_GE(clock.now(), start + 30 * kMillisecond);
}

class PollingFrontEnd : public testing::CaptureFrontEnd {
 public:
  PollingFrontEnd() : CaptureFrontEnd(0) {}
  std::unique_ptr<Clock> make_clock() override { return std::make_unique<RealClock>(); }
};

TEST(RealClock, ProgramPollingTheRetraceSleepsAndSeesEveryRetrace) {
  reboot(std::make_unique<PollingFrontEnd>());
  Regs r;
  r.ax = 0x0013;
  int86(0x10, r);
  auto wall_start = HostClock::now();
  std::clock_t cpu_start = std::clock();
  int retraces = 0;
  // A poll steps PC time to the status's next change, never more than about
  // a millisecond (the blanking below the picture); a longer step means the
  // host stalled for so long that the clock jumped to it, and retraces in a
  // jump are not there to be seen.
  PcTime stepped = 0;
  int jumps = 0;
  PcTime before = machine().now();
  bool in_retrace = in_byte(0x3DA) & 0x08;
  while (HostClock::now() - wall_start < std::chrono::milliseconds(300)) {
    bool now_in_retrace = in_byte(0x3DA) & 0x08;
    PcTime after = machine().now();
    if (after - before > 5 * kMillisecond) {
      ++jumps;
    } else {
      stepped += after - before;
    }
    before = after;
    if (now_in_retrace && !in_retrace) ++retraces;
    in_retrace = now_in_retrace;
  }
  double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  double wall = std::chrono::duration<double>(HostClock::now() - wall_start).count();
  // A program that spun would keep the host busy all the while; one that
  // sleeps leaves it idle for a good part even in a sanitizer build, where
  // each poll costs the host most.
  EXPECT_LT(cpu, 0.8 * wall) << "cpu " << cpu << " s over " << wall << " s";
  // About 70 retraces a second of stepped PC time, none missed.
  double stepped_seconds = static_cast<double>(stepped) / kSecond;
  EXPECT_GT(stepped_seconds, 0.05);
  EXPECT_NEAR(retraces, stepped_seconds * 70.09, 2.0 + jumps) << jumps << " jumps";
  testing::boot_headless();
}

}  // namespace
}  // namespace pc
