#include "platform/vga/timing.h"

#include <algorithm>

namespace pc {

namespace {
using u128 = unsigned __int128;
}

void DisplayTiming::configure(const RasterTiming& timing, PcTime epoch) {
  timing_ = timing;
  timing_.dot_clock_hz = std::max<uint64_t>(timing_.dot_clock_hz, 1);
  timing_.dots_per_character = std::max<uint32_t>(timing_.dots_per_character, 1);
  timing_.characters_per_line = std::max<uint32_t>(timing_.characters_per_line, 1);
  timing_.lines_per_frame = std::max<uint32_t>(timing_.lines_per_frame, 1);
  epoch_ = epoch;
  line_dots_ = uint64_t{timing_.characters_per_line} * timing_.dots_per_character;
  frame_dots_ = line_dots_ * timing_.lines_per_frame;
  display_dots_ = uint64_t{std::min(timing_.characters_displayed, timing_.characters_per_line)} *
                  timing_.dots_per_character;
}

uint64_t DisplayTiming::dot_at(PcTime t) const {
  if (t <= epoch_) return 0;
  return static_cast<uint64_t>(u128{t - epoch_} * timing_.dot_clock_hz / kSecond);
}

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

// The next dot after `dot` at which the status may change: the end of the
// displayed part of the line or the start of the next line.
uint64_t DisplayTiming::next_boundary(uint64_t dot) const {
  const uint64_t start = dot - (dot % frame_dots_) % line_dots_;
  if (dot - start < display_dots_) return start + display_dots_;
  return start + line_dots_;
}

PcTime DisplayTiming::next_input_status_change(PcTime t) const {
  const uint64_t first = dot_at(t);
  const uint8_t now = status_at_dot(first);
  uint64_t dot = first;
  const uint64_t limit = first + frame_dots_;
  while (true) {
    dot = next_boundary(dot);
    if (dot > limit) return time_of_dot(limit);
    if (status_at_dot(dot) != now) return time_of_dot(dot);
  }
}

PcTime DisplayTiming::next_frame_start(PcTime t) const {
  if (t < epoch_) return epoch_;
  const uint64_t frame = dot_at(t) / frame_dots_ + 1;
  return time_of_dot(frame * frame_dots_);
}

uint64_t DisplayTiming::retraces_begun(PcTime t) const {
  if (timing_.retrace_start >= timing_.lines_per_frame) return 0;
  const uint64_t retrace_dot = uint64_t{timing_.retrace_start} * line_dots_;
  const uint64_t dot = dot_at(t);
  if (dot < retrace_dot) return 0;
  return (dot - retrace_dot) / frame_dots_ + 1;
}

}  // namespace pc
