/*
 * Holds PC time to the browser's clock, measured from construction: catch_up moves it forward when
 * it lags, keep_pace makes the program wait when it leads.
 */
#include "host/web/page_clock.h"

#include <utility>

#include "host/web/page.h"

namespace pc::host {

PageClock::PageClock(std::function<void()> at_animation_frame, bool jumps)
    : Clock(/*follows_host=*/true),
      at_animation_frame_(std::move(at_animation_frame)),
      origin_ms_(page::now_ms()),
      jumps_(jumps) {}

PcTime PageClock::host_elapsed() const {
  const double ms = page::now_ms() - origin_ms_;
  return ms > 0 ? static_cast<PcTime>(ms * static_cast<double>(kMillisecond)) : 0;
}

PcTime PageClock::catch_up() {
  const PcTime host = host_elapsed();
  // A lag of exactly 50 ms is left alone; at 51 ms PC time jumps to the host's.
  if (jumps_ && host > now_ + kCatchUpAfter) now_ = host;
  return now_;
}

void PageClock::keep_pace() {
  while (now_ > host_elapsed()) {
    page::next_animation_frame();
    at_animation_frame_();
  }
}

}  // namespace pc::host
