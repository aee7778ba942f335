/*
 * Keeps copies of presented frames in a bounded queue, matched entry by entry with their numbers
 * and times, and hands the machine a virtual clock.
 */
#include "host/capture_front_end.h"

#include "platform/time/virtual_clock.h"

namespace pc::host {

CaptureFrontEnd::CaptureFrontEnd(size_t keep_frames, bool hash_frames) : keep_(keep_frames), hash_(hash_frames) {}

std::unique_ptr<Clock> CaptureFrontEnd::make_clock() { return std::make_unique<VirtualClock>(); }

void CaptureFrontEnd::attach(Machine&) {}

void CaptureFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  ++count_;
  if (hash_) last_hash_ = frame.hash();
  if (keep_ == 0) return;
  // With keep_ at 2, the third frame first drops the oldest from both deques, so one index names
  // the same frame in each.
  if (frames_.size() == keep_) {
    frames_.pop_front();
    shown_.pop_front();
  }
  frames_.push_back(frame);
  shown_.push_back(Shown{frame_number, time});
}

const Frame& CaptureFrontEnd::last_frame() const { return frames_.empty() ? black_ : frames_.back(); }

void CaptureFrontEnd::clear() {
  frames_.clear();
  shown_.clear();
}

}  // namespace pc::host
