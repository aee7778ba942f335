#include "host/window/present_pacer.h"

#include <algorithm>

namespace pc::host {

PresentPacer::Duration PresentPacer::refresh_period(int hz) {
  if (hz < kLowestRefreshHz) hz = kAssumedRefreshHz;
  return Duration(std::chrono::seconds(1)) / hz;
}

PresentPacer::PresentPacer(Duration refresh) { set_refresh(refresh); }

void PresentPacer::set_refresh(Duration refresh) {
  display_refresh_ = refresh > Duration::zero() ? refresh : refresh_period(0);
  refresh_ = display_refresh_;
  margin_ = kMargin;
  last_in_time_ = false;
}

PresentPacer::Duration PresentPacer::blank_after(Duration t) const {
  const Duration ahead = std::max(t + margin_ - *grid_, Duration::zero());
  return *grid_ + (ahead / refresh_ + 1) * refresh_;
}

bool PresentPacer::due(Duration now) const {
  if (!waiting_) return false;
  // A refresh too short for the window: every present waits less than one.
  if (!grid_ || refresh_ <= lead()) return true;
  // Before the window; past it, the blank after is waited for, as a present
  // begun now would hold the emulation for most of a refresh.
  return now >= blank_after(now) - lead();
}

void PresentPacer::presented(Duration started, Duration returned) {
  waiting_ = false;
  if (!grid_) {
    grid_ = returned;
    return;
  }
  const Duration blank = blank_after(started);
  if (returned > blank + refresh_ / kLatePart) {
    // Missed: begun too late for its drawing. The grid stays where it was.
    margin_ = std::min(margin_ + std::min(returned - blank, kMarginCap) + kMarginStep, refresh_ / 2);
    last_in_time_ = false;
    return;
  }
  margin_ -= (margin_ - kMargin) / kMarginDecay;
  if (last_in_time_) {
    // Two returns at blanks: whole refreshes apart.
    const Duration interval = returned - *grid_;
    const int64_t passed = (interval + refresh_ / 2) / refresh_;
    if (passed >= 1) {
      const Duration sample = interval / passed;
      const Duration off = sample > display_refresh_ ? sample - display_refresh_ : display_refresh_ - sample;
      if (off <= display_refresh_ / kLearnWithin) refresh_ += (sample - refresh_) / kLearnRate;
    }
  }
  grid_ = returned;
  last_in_time_ = true;
}

}  // namespace pc::host
