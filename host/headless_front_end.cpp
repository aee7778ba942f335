/*
 * Runs the program without a display and makes sure the run ends. Frames and the passing of PC
 * time go straight to the recorder, and attach schedules the key script and the PC-time limit as
 * machine events. Such events need PC time to move, so a second thread watches reached_, which
 * service updates, and measures in host time how long it stands still. Either limit finishes the
 * recorder before leaving, so that a failed write can replace the exit status.
 */
#include "host/headless_front_end.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "host/key_script_player.h"
#include "platform/machine/machine.h"
#include "platform/time/virtual_clock.h"

namespace pc::host {

namespace {
// A steady clock, so setting the host's wall clock neither triggers nor delays the stall limit.
int64_t host_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(Settings settings, FrameRecorder& recorder, bool guard_stalls)
    : settings_(std::move(settings)), recorder_(recorder), guard_stalls_(guard_stalls) {}

HeadlessFrontEnd::~HeadlessFrontEnd() {
  if (!guard_.joinable()) return;
  {
    // Setting the flag under the mutex keeps it from slipping in between the guard's test and its
    // wait, where the wake-up would be lost. The join has to come before the members the guard
    // uses are destroyed.
    std::lock_guard<std::mutex> lock(guard_mutex_);
    guard_stop_ = true;
  }
  guard_wake_.notify_all();
  guard_.join();
}

std::unique_ptr<Clock> HeadlessFrontEnd::make_clock() { return std::make_unique<VirtualClock>(); }

void HeadlessFrontEnd::attach(Machine& machine) {
  schedule_key_script(machine, recorder_, settings_.keys);
  machine.schedule(settings_.time_limit_ms * kMillisecond, [this] { stop_at_time_limit(); });
  if (guard_stalls_) guard_ = std::thread([this] { guard(); });
}

void HeadlessFrontEnd::guard() {
  const int64_t limit_ns = static_cast<int64_t>(settings_.time_limit_ms) * 1'000'000;
  PcTime seen = reached_.load(std::memory_order_relaxed);
  int64_t since = host_ns();
  std::unique_lock<std::mutex> lock(guard_mutex_);
  while (!guard_stop_) {
    // An early wake-up does no harm, as the decision rests on measured time. With a limit of 2000
    // ms, a stall is noticed at the first wake-up after more than 2000 ms without a change in
    // reached_.
    guard_wake_.wait_for(lock, std::chrono::milliseconds(100));
    if (guard_stop_) break;
    const PcTime reached = reached_.load(std::memory_order_relaxed);
    if (reached != seen) {
      seen = reached;
      since = host_ns();
    } else if (host_ns() - since > limit_ns) {
      stop_stalled();
    }
  }
}

// The program's thread is spinning outside the machine: it touches neither
// the recorder nor the streams meanwhile, and exit()'s clean-up would run
// under its feet, so the run ends here with _Exit.
void HeadlessFrontEnd::stop_stalled() {
  recorder_.time_passed(reached_.load(std::memory_order_relaxed));
  const bool recorded = recorder_.finish();
  std::fflush(stdout);
  std::fprintf(stderr,
               "unchained: stopped: the program let no PC time pass for %" PRIu64
               " ms of host time (it spins without a port access, BIOS call or key query); the limit is "
               "UNCHAINED_TIME_LIMIT_MS\n",
               settings_.time_limit_ms);
  std::fflush(stderr);
  std::_Exit(recorded ? kTimeLimitExitStatus : FrameRecorder::kWriteFailedExitStatus);
}

void HeadlessFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  recorder_.frame(frame, frame_number, time);
}

void HeadlessFrontEnd::service(PcTime now) {
  recorder_.time_passed(now);
  reached_.store(now, std::memory_order_relaxed);
}

void HeadlessFrontEnd::stop_at_time_limit() {
  const uint64_t limit = settings_.time_limit_ms;
  // Counts the limit itself as reached whatever service last reported, so a shot asked for at
  // exactly that time is still written.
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
