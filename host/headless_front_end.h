#pragma once
// The headless front end: the virtual clock, a key script, PNG shots and the
// frame log, and a limit on PC time for runs that would never end.

#include <memory>

#include "host/frame_recorder.h"
#include "host/host_settings.h"
#include "platform/machine/front_end.h"

namespace pc::host {

class HeadlessFrontEnd : public FrontEnd {
 public:
  static constexpr int kTimeLimitExitStatus = 3;

  HeadlessFrontEnd(Settings settings, FrameRecorder& recorder);

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  void service(PcTime now) override;

 private:
  [[noreturn]] void stop_at_time_limit();

  Settings settings_;
  FrameRecorder& recorder_;
};

}  // namespace pc::host
