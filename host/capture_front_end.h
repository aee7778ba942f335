#pragma once
// The front end of programs that drive the PC themselves (tests, tools,
// benchmarks): the virtual clock, no window, no settings. It counts the frames
// the machine presents and keeps the most recent ones, as many as asked.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/machine/front_end.h"
#include "platform/time/clock.h"
#include "platform/vga/frame.h"

namespace pc::host {

class CaptureFrontEnd : public FrontEnd {
 public:
  struct Shown {
    uint64_t number;  // as the machine numbers frames (1 for the first one shown)
    PcTime time;      // when its display started
  };
  static constexpr size_t kKeepAll = static_cast<size_t>(-1);

  // keep_frames bounds the memory of long runs: only the most recent frames
  // are kept, but frame_count() counts them all. hash_frames: each frame is
  // hashed as it is presented, as a frame log does.
  explicit CaptureFrontEnd(size_t keep_frames = kKeepAll, bool hash_frames = false);

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  bool looks_at_frames() const override { return hash_ || keep_ != 0; }
  void service(PcTime) override {}

  const std::deque<Frame>& frames() const { return frames_; }  // the kept frames, oldest first
  const Frame& last_frame() const;  // black before the first frame
  uint64_t frame_count() const { return count_; }
  uint64_t last_hash() const { return last_hash_; }  // 0 unless hash_frames
  const std::deque<Shown>& shown() const { return shown_; }  // number and time of the kept frames
  void clear();

 private:
  size_t keep_;
  bool hash_;
  std::deque<Frame> frames_;
  std::deque<Shown> shown_;
  uint64_t count_ = 0;
  uint64_t last_hash_ = 0;
  Frame black_{};
};

}  // namespace pc::host
