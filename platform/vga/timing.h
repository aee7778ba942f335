#pragma once
// The VGA's raster timing on the PC's clock, and Input Status 1 (3DA) from it:
// bit 0 while the beam is outside the displayed area (horizontal and vertical
// blanking and the border), bit 3 during vertical retrace.
//
// The raster is counted in dots from an epoch, the moment the current timing
// took effect (a mode set or a write to a timing register), which is the start
// of a frame's display. A dot's time is computed from its number with integer
// arithmetic, so no error accumulates however long the machine runs.

#include <cstdint>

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

  uint8_t input_status(PcTime t) const { return status_at_dot(dot_at(t)); }
  // The first moment after t at which the Input Status 1 value changes. A
  // raster that never changes it gives the same moment of the next frame.
  PcTime next_input_status_change(PcTime t) const;
  // The first start of a frame's display strictly after t.
  PcTime next_frame_start(PcTime t) const;
  // How many vertical retraces have begun from the epoch up to and including t.
  uint64_t retraces_begun(PcTime t) const;
  PcTime frame_duration_rounded() const { return time_of_dot(frame_dots_) - epoch_; }

 private:
  uint64_t dot_at(PcTime t) const;         // dots since the epoch, rounded down
  PcTime time_of_dot(uint64_t dot) const;  // the first moment that dot has begun
  uint8_t status_at_dot(uint64_t dot) const;
  uint64_t next_boundary(uint64_t dot) const;

  RasterTiming timing_;
  PcTime epoch_ = 0;
  uint64_t line_dots_ = 800;
  uint64_t frame_dots_ = 800 * 449;
  uint64_t display_dots_ = 640;  // dots of a line inside the displayed area
};

}  // namespace pc
