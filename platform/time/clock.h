#pragma once
// The PC's clock. Time is the PC's own: nanoseconds since the machine booted.
//
// Two clocks stand behind this interface. The virtual clock (headless) moves
// only when the machine moves it, so a run is instant and repeatable. The real
// clock (window) follows the host's monotonic clock; when the program waits for
// a moment ahead of the host, it sleeps instead of spinning.

#include <cstdint>

namespace pc {

using PcTime = uint64_t;
constexpr PcTime kNanosecond = 1;
constexpr PcTime kMicrosecond = 1000;
constexpr PcTime kMillisecond = 1000 * kMicrosecond;
constexpr PcTime kSecond = 1000 * kMillisecond;

class Clock {
 public:
  virtual ~Clock() = default;
  // The PC time now. The real clock lets it catch up with the host's time when
  // the program has been busy since the last look. Inline for the virtual
  // clock: the machine asks at every poll of the program.
  PcTime now() { return follows_host_ ? catch_up() : now_; }
  // Moves the PC time forward to t (a t before now() leaves it): the program
  // waits (polls, BIOS waits, idling) until t. Inline for the virtual clock,
  // for the same reason.
  void advance_to(PcTime t) {
    if (t > now_) now_ = t;
    if (follows_host_) keep_pace();
  }

 protected:
  explicit Clock(bool follows_host) : follows_host_(follows_host) {}
  // A clock that follows the host: now_ brought up to the host's time where
  // it has fallen far behind, and returned.
  virtual PcTime catch_up() { return now_; }
  // A clock that follows the host, after now_ has moved on: waits while the
  // PC time is too far ahead of the host's.
  virtual void keep_pace() {}

  PcTime now_ = 0;

 private:
  bool follows_host_;
};

}  // namespace pc
