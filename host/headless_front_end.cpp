#include "host/headless_front_end.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "host/key_script_player.h"
#include "platform/machine/machine.h"
#include "platform/time/virtual_clock.h"

namespace pc::host {

HeadlessFrontEnd::HeadlessFrontEnd(Settings settings, FrameRecorder& recorder)
    : settings_(std::move(settings)), recorder_(recorder) {}

std::unique_ptr<Clock> HeadlessFrontEnd::make_clock() { return std::make_unique<VirtualClock>(); }

void HeadlessFrontEnd::attach(Machine& machine) {
  schedule_key_script(machine, settings_.keys);
  machine.schedule(settings_.time_limit_ms * kMillisecond, [this] { stop_at_time_limit(); });
}

void HeadlessFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  recorder_.frame(frame, frame_number, time);
}

void HeadlessFrontEnd::service(PcTime now) { recorder_.time_passed(now); }

void HeadlessFrontEnd::stop_at_time_limit() {
  const uint64_t limit = settings_.time_limit_ms;
  recorder_.time_passed(limit * kMillisecond);
  const bool recorded = recorder_.finish();
  std::fflush(stdout);
  std::fprintf(stderr,
               "unchained: stopped: the program was still running at the PC-time limit of %" PRIu64
               " ms; to let it run longer, set UNCHAINED_TIME_LIMIT_MS to more milliseconds\n",
               limit);
  std::exit(recorded ? kTimeLimitExitStatus : FrameRecorder::kWriteFailedExitStatus);
}

}  // namespace pc::host
