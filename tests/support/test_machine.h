#pragma once
// Helpers for tests that run code on the emulated PC.
//
//   pc::Machine& m = pc::testing::boot_headless();   // fresh machine, virtual clock
//   ... program code through platform/dos.h ...
//   pc::testing::run_for(100 * pc::kMillisecond);    // time passes: ticks, keys, frames
//   const pc::Frame& f = pc::testing::capture().last_frame();

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/clock.h"
#include "platform/frame.h"
#include "platform/front_end.h"
#include "platform/machine.h"

namespace pc::testing {

// A front end on the virtual clock that keeps the frames the machine presents.
class CaptureFrontEnd : public FrontEnd {
 public:
  struct Shown {
    uint64_t number;  // as the machine numbers frames (1 for the first one shown)
    PcTime time;      // when its display started
  };

  // keep_frames bounds the memory used by long runs: only the most recent
  // frames are kept, but frame_count() and shown() still count them all.
  explicit CaptureFrontEnd(size_t keep_frames = kKeepAll);

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  void service(PcTime) override {}

  const std::deque<Frame>& frames() const { return frames_; }  // the kept frames, oldest first
  const Frame& last_frame() const;  // black before the first frame
  uint64_t frame_count() const { return count_; }
  const std::deque<Shown>& shown() const { return shown_; }  // number and time of the kept frames
  void clear();

  static constexpr size_t kKeepAll = static_cast<size_t>(-1);

 private:
  size_t keep_;
  std::deque<Frame> frames_;
  std::deque<Shown> shown_;
  uint64_t count_ = 0;
  Frame black_{};
};

// Reboots the running machine with a fresh CaptureFrontEnd (virtual clock).
Machine& boot_headless(size_t keep_frames = CaptureFrontEnd::kKeepAll);
// The front end of the machine booted by boot_headless().
CaptureFrontEnd& capture();
// Lets duration of PC time pass on the running machine.
void run_for(PcTime duration);

}  // namespace pc::testing
