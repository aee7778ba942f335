#include "tests/support/test_machine.h"

#include <stdexcept>

#include "platform/virtual_clock.h"

namespace pc::testing {

CaptureFrontEnd::CaptureFrontEnd(size_t keep_frames) : keep_(keep_frames) {}

std::unique_ptr<Clock> CaptureFrontEnd::make_clock() { return std::make_unique<VirtualClock>(); }

void CaptureFrontEnd::attach(Machine&) {}

void CaptureFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  ++count_;
  if (keep_ == 0) return;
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

Machine& boot_headless(size_t keep_frames) { return reboot(std::make_unique<CaptureFrontEnd>(keep_frames)); }

CaptureFrontEnd& capture() {
  auto* front_end = dynamic_cast<CaptureFrontEnd*>(&machine().front_end());
  if (!front_end) throw std::logic_error("capture(): the running machine was not booted by boot_headless()");
  return *front_end;
}

void run_for(PcTime duration) {
  Machine& m = machine();
  m.run_until(m.now() + duration);
}

}  // namespace pc::testing
