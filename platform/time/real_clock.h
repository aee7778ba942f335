#pragma once
// The window's clock: PC time follows the host's steady clock.
//
// Two rules keep it both faithful and cheap:
// - PC time that has fallen behind the host catches up by stepping: polls
//   then never sleep, so every status change is still seen, only sooner in
//   host time. A short stall of the host (a busy machine, a slow sanitizer
//   build) thereby costs the program no retrace. Only when the host is far
//   ahead (the program was busy for several frames) does now() jump, as a
//   real PC's time would have passed meanwhile.
// - advance_to(t) always stops at t exactly, never beyond, so a program that
//   polls the VGA status steps through every change (the vertical retrace is
//   only two lines long). When those steps carry PC time more than a couple of
//   milliseconds ahead of the host, it sleeps until the host has caught up:
//   a program spinning on a status port costs the host almost nothing.
//
// A clock made with jumps off never jumps: PC time then only steps, whatever
// the host does, so the PC's time line is the one the virtual clock would
// give (what a recording needs to replay exactly). Host time the PC spends
// held (the window paused) is handed to hold() and does not count.

#include <chrono>

#include "platform/time/clock.h"

namespace pc {

class RealClock : public Clock {
 public:
  using HostClock = std::chrono::steady_clock;
  static constexpr PcTime kCatchUpAfter = 50 * kMillisecond;
  static constexpr PcTime kSleepAhead = 2 * kMillisecond;

  enum class Jumps { Allowed, Never };
  explicit RealClock(Jumps jumps = Jumps::Allowed);

  // The PC's time stood still for this much host time: it is taken out of
  // the host's time, so that nothing is made up for it.
  void hold(HostClock::duration held);

 private:
  PcTime catch_up() override;
  void keep_pace() override;
  PcTime host_elapsed() const;

  HostClock::time_point origin_;
  bool jumps_;
};

}  // namespace pc
