#pragma once
// The page's clock: PC time follows the browser's clock, paced by its
// animation frames.
//
// As the window's clock does, it lets PC time that has fallen far behind the
// host jump ahead (the program was busy, or the page was hidden and the
// browser gave it no frames), and it stops each advance at its moment, so
// that a program polling the VGA status sees every change. Where the window's
// clock sleeps, this one hands the browser its turn: once PC time is ahead of
// the browser's, the program waits for the next animation frame, which is
// when the page shows the newest frame and takes the keys pressed meanwhile.
// So the PC shows its 70 frames a second whatever the display's refresh, and
// the page draws the newest of them at each of the display's.
//
// Made with jumps off (a run that records its keys), it never jumps: PC time
// only steps, and its time line is the one the virtual clock would give, so
// that the recording replays exactly.

#include <functional>

#include "platform/time/clock.h"

namespace pc::host {

class PageClock : public Clock {
 public:
  static constexpr PcTime kCatchUpAfter = 50 * kMillisecond;

  // at_animation_frame runs at each animation frame the program waits for.
  PageClock(std::function<void()> at_animation_frame, bool jumps);

 private:
  PcTime catch_up() override;
  void keep_pace() override;
  PcTime host_elapsed() const;

  std::function<void()> at_animation_frame_;
  double origin_ms_;
  bool jumps_;
};

}  // namespace pc::host
