#pragma once
// The VGA's raster timing on the PC's clock, and Input Status 1 (3DA) from it:
// bit 0 while the beam is outside the displayed area (horizontal and vertical
// blanking and the border), bit 3 during vertical retrace.
//
// The raster is counted in dots from an epoch, the moment the current timing
// took effect (a mode set or a write to a timing register), which is the start
// of a frame's display. A dot's time is computed from its number with integer
// arithmetic, so no error accumulates however long the machine runs.
//
// A polling program asks about every status change, a thousand times a frame,
// so the answers come from the dots where the status changes within a frame,
// found once per timing, and the frame the last question fell in: a moment of
// that frame is placed with additions and comparisons, exactly where the
// division would put it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/time/clock.h"

namespace pc {

struct RasterTiming {
  uint64_t dot_clock_hz = 25'175'000;
  uint32_t dots_per_character = 8;
  uint32_t characters_per_line = 100;
  uint32_t characters_displayed = 80;
  uint32_t lines_per_frame = 449;
  uint32_t lines_displayed = 400;
  uint32_t retrace_start = 412;  // first line of vertical retrace
  uint32_t retrace_end = 414;    // first line after it
  friend bool operator==(const RasterTiming&, const RasterTiming&) = default;
};

class DisplayTiming {
 public:
  static constexpr uint8_t kDisplayDisabled = 0x01;
  static constexpr uint8_t kVerticalRetrace = 0x08;

  DisplayTiming() { configure(RasterTiming{}, 0); }

  void configure(const RasterTiming& timing, PcTime epoch);
  const RasterTiming& timing() const { return timing_; }
  PcTime epoch() const { return epoch_; }

  uint8_t input_status(PcTime t) const;
  // input_status(t), with next_input_status_change(t) in next: what a poll
  // needs, found at once.
  uint8_t input_status(PcTime t, PcTime& next) const {
    // A poll in the stretch of the last one, or at its end (the status moved
    // on and the program polled again): answered in place.
    if (t >= change_end_ && t < next_frame_start_ && change_ + 1 < changes_.size()) next_change();
    if (t >= change_start_ && t < change_end_ && change_ + 1 < changes_.size()) {
      next = change_end_;
      return changes_[change_].status;
    }
    return input_status_anywhere(t, next);
  }
  // The first moment after t at which the Input Status 1 value changes. A
  // raster that never changes it gives the same moment of the next frame.
  PcTime next_input_status_change(PcTime t) const;
  // The first start of a frame's display strictly after t.
  PcTime next_frame_start(PcTime t) const {
    if (t >= frame_start_ && t < next_frame_start_) return next_frame_start_;
    return next_frame_start_anywhere(t);
  }
  // How many vertical retraces have begun from the epoch up to and including t.
  uint64_t retraces_begun(PcTime t) const;
  PcTime frame_duration_rounded() const { return time_of_dot(frame_dots_) - epoch_; }

 private:
  // A dot number times 1e9 as whole dot-clock periods and a remainder:
  // dot * kSecond = whole * dot_clock_hz + rest, rest < dot_clock_hz.
  struct Scaled {
    uint64_t whole = 0;
    uint64_t rest = 0;
  };
  // From `dot` on (a dot of the frame), the status is `status`.
  struct Change {
    uint64_t dot;
    Scaled at;
    uint8_t status;
  };

  uint64_t dot_at(PcTime t) const;         // dots since the epoch, rounded down
  PcTime time_of_dot(uint64_t dot) const;  // the first moment that dot has begun
  uint8_t status_at_dot(uint64_t dot) const;
  Scaled scaled(uint64_t dot) const;
  Scaled plus(Scaled a, Scaled b) const;
  // time_of_dot(frame's first dot + in_frame.dot), from the frame's Scaled:
  // ceil((frame + in_frame) * 1e9 / hz), and as both remainders are below hz
  // the rounding adds 0, 1 or 2 periods.
  PcTime time_in_frame(const Scaled& in_frame) const {
    const uint64_t rest = frame_at_.rest + in_frame.rest;
    const uint64_t round_up = rest == 0 ? 0 : (rest <= timing_.dot_clock_hz ? 1 : 2);
    return epoch_ + frame_at_.whole + in_frame.whole + round_up;
  }
  uint8_t input_status_anywhere(PcTime t, PcTime& next) const;
  // Makes the frame holding t (t at or after the epoch) the current one.
  void locate_frame(PcTime t) const;
  PcTime next_frame_start_anywhere(PcTime t) const;
  // locate_frame, and the index of the change whose stretch holds t.
  size_t locate(PcTime t) const;
  // The next change after t, which lies in the stretch of changes_[i], the
  // one locate() found last.
  PcTime change_after(size_t i, PcTime t) const;
  void enter_frame(uint64_t frame) const;
  void set_frame(uint64_t frame, Scaled at) const;
  void set_change(size_t i) const {
    change_ = i;
    change_start_ = time_in_frame(changes_[i].at);
    change_end_ = i + 1 < changes_.size() ? time_in_frame(changes_[i + 1].at) : next_frame_start_;
  }
  // set_change(change_ + 1), which starts where the current stretch ends.
  void next_change() const {
    const size_t i = ++change_;
    change_start_ = change_end_;
    change_end_ = i + 1 < changes_.size() ? time_in_frame(changes_[i + 1].at) : next_frame_start_;
  }

  RasterTiming timing_;
  PcTime epoch_ = 0;
  uint64_t line_dots_ = 800;
  uint64_t frame_dots_ = 800 * 449;
  uint64_t display_dots_ = 640;  // dots of a line inside the displayed area

  std::vector<Change> changes_;  // changes_[0] is dot 0; then every dot where the status changes
  Scaled frame_scaled_;          // frame_dots_
  Scaled retrace_scaled_;        // the first dot of the vertical retrace in a frame

  // The frame the last question fell in.
  mutable uint64_t frame_ = 0;
  mutable Scaled frame_at_;  // its first dot, scaled
  mutable PcTime frame_start_ = 0;
  mutable PcTime next_frame_start_ = 0;
  mutable size_t change_ = 0;  // where in changes_ the last question fell
  mutable PcTime change_start_ = 0;  // when its stretch begins in the current frame
  mutable PcTime change_end_ = 0;    // and ends: the next change, or the next frame

};

}  // namespace pc
