#pragma once
// The window's clock: PC time follows the host's steady clock.
//
// Two rules keep it both faithful and cheap:
// - now() lets PC time catch up with the host when the program has been busy
//   for a while (the host more than a millisecond ahead), as a real PC's time
//   would have passed meanwhile.
// - advance_to(t) always stops at t exactly, never beyond, so a program that
//   polls the VGA status steps through every change (the vertical retrace is
//   only two lines long). When those steps carry PC time more than a couple of
//   milliseconds ahead of the host, it sleeps until the host has caught up:
//   a program spinning on a status port costs the host almost nothing.

#include <chrono>

#include "platform/clock.h"

namespace pc {

class RealClock : public Clock {
 public:
  using HostClock = std::chrono::steady_clock;
  static constexpr PcTime kCatchUpAfter = 1 * kMillisecond;
  static constexpr PcTime kSleepAhead = 2 * kMillisecond;

  RealClock();
  PcTime now() override;
  void advance_to(PcTime t) override;

 private:
  PcTime host_elapsed() const;

  HostClock::time_point origin_;
  PcTime now_ = 0;
};

}  // namespace pc
