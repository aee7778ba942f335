/*
 * Converts between PC clock times and raster dots, and finds the status at a moment and when it
 * next changes. configure() lists one frame's status changes and has to run before any query,
 * which divides by its dot counts and indexes its list. A query makes the frame holding the time
 * current, then finds the stretch within it. Const queries move this shared cached position too.
 */
#include "platform/vga/timing.h"

#include <algorithm>

namespace pc {

namespace {
using u128 = unsigned __int128;
}

void DisplayTiming::configure(const RasterTiming& timing, PcTime epoch) {
  timing_ = timing;
  // These four serve as divisors or loop bounds, so zero is raised to one, and changes_ gets at
  // least one entry.
  timing_.dot_clock_hz = std::max<uint64_t>(timing_.dot_clock_hz, 1);
  timing_.dots_per_character = std::max<uint32_t>(timing_.dots_per_character, 1);
  timing_.characters_per_line = std::max<uint32_t>(timing_.characters_per_line, 1);
  timing_.lines_per_frame = std::max<uint32_t>(timing_.lines_per_frame, 1);
  epoch_ = epoch;
  line_dots_ = uint64_t{timing_.characters_per_line} * timing_.dots_per_character;
  frame_dots_ = line_dots_ * timing_.lines_per_frame;
  display_dots_ = uint64_t{std::min(timing_.characters_displayed, timing_.characters_per_line)} *
                  timing_.dots_per_character;

  // The status can change only where a line starts and where its display
  // ends; only the dots where it does are kept.
  changes_.clear();
  const Scaled line = scaled(line_dots_);
  const Scaled display = scaled(display_dots_);
  Scaled line_at{};
  for (uint64_t l = 0; l < timing_.lines_per_frame; ++l, line_at = plus(line_at, line)) {
    const uint64_t first = l * line_dots_;
    const auto add = [&](uint64_t dot, Scaled at) {
      const uint8_t status = status_at_dot(dot);
      if (changes_.empty() || changes_.back().status != status) changes_.push_back(Change{dot, at, status});
    };
    add(first, line_at);
    if (display_dots_ > 0 && display_dots_ < line_dots_) add(first + display_dots_, plus(line_at, display));
  }
  frame_scaled_ = scaled(frame_dots_);
  retrace_scaled_ = scaled(uint64_t{timing_.retrace_start} * line_dots_);
  // Comes last because it reads changes_ and frame_scaled_.
  enter_frame(0);
}

// At 25,175,000 Hz a 64-bit product would overflow after about twelve minutes.
uint64_t DisplayTiming::dot_at(PcTime t) const {
  if (t <= epoch_) return 0;
  return static_cast<uint64_t>(u128{t - epoch_} * timing_.dot_clock_hz / kSecond);
}

// Rounds up where dot_at() rounds down: at the default clock dot 1 begins at 39.7 ns, so the
// result is 40, as 39 still falls in dot 0.
PcTime DisplayTiming::time_of_dot(uint64_t dot) const {
  const u128 scaled = u128{dot} * kSecond;
  return epoch_ + static_cast<PcTime>((scaled + timing_.dot_clock_hz - 1) / timing_.dot_clock_hz);
}

uint8_t DisplayTiming::status_at_dot(uint64_t dot) const {
  const uint64_t in_frame = dot % frame_dots_;
  const uint64_t line = in_frame / line_dots_;
  const uint64_t in_line = in_frame % line_dots_;
  uint8_t status = 0;
  if (line >= timing_.lines_displayed || in_line >= display_dots_) status |= kDisplayDisabled;
  if (line >= timing_.retrace_start && line < timing_.retrace_end) status |= kVerticalRetrace;
  return status;
}

DisplayTiming::Scaled DisplayTiming::scaled(uint64_t dot) const {
  const u128 product = u128{dot} * kSecond;
  return Scaled{static_cast<uint64_t>(product / timing_.dot_clock_hz),
                static_cast<uint64_t>(product % timing_.dot_clock_hz)};
}

// Both rests are below the clock, so one carry is enough: two default lines of 31777 rest
// 14,025,000 make 63555 rest 2,875,000.
DisplayTiming::Scaled DisplayTiming::plus(Scaled a, Scaled b) const {
  Scaled sum{a.whole + b.whole, a.rest + b.rest};
  if (sum.rest >= timing_.dot_clock_hz) {
    sum.rest -= timing_.dot_clock_hz;
    ++sum.whole;
  }
  return sum;
}

void DisplayTiming::enter_frame(uint64_t frame) const {
  const u128 product = u128{frame} * frame_dots_ * kSecond;
  set_frame(frame, Scaled{static_cast<uint64_t>(product / timing_.dot_clock_hz),
                          static_cast<uint64_t>(product % timing_.dot_clock_hz)});
}

// frame_at_ must be set before time_in_frame() uses it, and next_frame_start_ before set_change(),
// which may take it as the stretch's end.
void DisplayTiming::set_frame(uint64_t frame, Scaled at) const {
  frame_ = frame;
  frame_at_ = at;
  frame_start_ = time_in_frame(Scaled{});
  next_frame_start_ = time_in_frame(frame_scaled_);
  set_change(0);
}



void DisplayTiming::locate_frame(PcTime t) const {
  if (t >= frame_start_ && t < next_frame_start_) return;
  if (t >= next_frame_start_) set_frame(frame_ + 1, plus(frame_at_, frame_scaled_));
  // Reached by a step back or a jump of more than one frame, where the addition above is not
  // enough.
  if (t < frame_start_ || t >= next_frame_start_) enter_frame(dot_at(t) / frame_dots_);
}

size_t DisplayTiming::locate(PcTime t) const {
  locate_frame(t);
  // Polls come in order: the answer is mostly where the last one was, or the
  // next change on.
  if (t >= change_start_ && t < change_end_) return change_;
  const size_t n = changes_.size();
  size_t i = change_;
  // An earlier time in the same frame searches again from the first change.
  if (t < change_start_) i = 0;
  for (int step = 0; step < 4 && i + 1 < n && time_in_frame(changes_[i + 1].at) <= t; ++step) ++i;
  if (i + 1 < n && time_in_frame(changes_[i + 1].at) <= t) {
    // Further on: the last change at or before t.
    size_t low = i + 1, high = n;  // changes_[low] is at or before t; changes_[high], if any, after
    while (high - low > 1) {
      const size_t mid = low + (high - low) / 2;
      if (time_in_frame(changes_[mid].at) <= t) low = mid;
      else high = mid;
    }
    i = low;
  }
  set_change(i);
  return i;
}

uint8_t DisplayTiming::input_status(PcTime t) const { return changes_[locate(std::max(t, epoch_))].status; }

PcTime DisplayTiming::next_input_status_change(PcTime t) const {
  PcTime next;
  input_status(t, next);
  return next;
}

uint8_t DisplayTiming::input_status_anywhere(PcTime t, PcTime& next) const {
  const size_t i = locate(std::max(t, epoch_));
  next = change_after(i, t);
  return changes_[i].status;
}

PcTime DisplayTiming::change_after(size_t i, PcTime t) const {
  const size_t n = changes_.size();
  if (i + 1 < n) return change_end_;
  if (changes_[i].status != changes_[0].status) return next_frame_start_;
  // The stretch goes on into the next frame.
  if (n > 1) {
    // Worked out here so that the cached frame stays on t.
    const Scaled next_frame = plus(frame_at_, frame_scaled_);
    const uint64_t rest = next_frame.rest + changes_[1].at.rest;
    return epoch_ + next_frame.whole + changes_[1].at.whole + (rest == 0 ? 0 : (rest <= timing_.dot_clock_hz ? 1 : 2));
  }
  // Nothing ever changes.
  return time_of_dot(dot_at(t) + frame_dots_);
}

PcTime DisplayTiming::next_frame_start_anywhere(PcTime t) const {
  if (t < epoch_) return epoch_;
  locate_frame(t);
  return next_frame_start_;
}

uint64_t DisplayTiming::retraces_begun(PcTime t) const {
  if (timing_.retrace_start >= timing_.lines_per_frame) return 0;
  const PcTime at = std::max(t, epoch_);
  locate_frame(at);
  return frame_ + (at >= time_in_frame(retrace_scaled_) ? 1 : 0);
}

}  // namespace pc
