/*
 * Measures host time from origin_, jumps PC time up to it when the lag passes kCatchUpAfter, and
 * sleeps off the whole lead once that passes kSleepAhead.
 */
#include "platform/time/real_clock.h"

#include <thread>

namespace pc {

RealClock::RealClock(Jumps jumps)
    : Clock(/*follows_host=*/true), origin_(HostClock::now()), jumps_(jumps == Jumps::Allowed) {}

void RealClock::hold(HostClock::duration held) {
  if (held > HostClock::duration::zero()) origin_ += held;
}

PcTime RealClock::host_elapsed() const {
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(HostClock::now() - origin_).count();
  // A hold() longer than the elapsed time puts origin_ ahead, and a negative count would convert
  // to a huge PcTime.
  return elapsed > 0 ? static_cast<PcTime>(elapsed) : 0;
}

PcTime RealClock::catch_up() {
  PcTime host = host_elapsed();
  if (jumps_ && host > now_ + kCatchUpAfter) now_ = host;
  return now_;
}

void RealClock::keep_pace() {
  PcTime host = host_elapsed();
  if (now_ > host + kSleepAhead) std::this_thread::sleep_for(std::chrono::nanoseconds(now_ - host));
}

}  // namespace pc
