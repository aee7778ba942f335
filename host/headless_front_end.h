#pragma once
// The headless front end: the virtual clock, a key script, PNG shots and the
// frame log, and a limit for runs that would never end: on PC time, and on
// host time for a program that spins without ever calling into the machine
// (so that no PC time passes at all).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "host/frame_recorder.h"
#include "host/host_settings.h"
#include "platform/machine/front_end.h"

namespace pc::host {

class HeadlessFrontEnd : public FrontEnd {
 public:
  static constexpr int kTimeLimitExitStatus = 3;

  // guard_stalls: watch host time from a thread of its own, for a program
  // that lets no PC time pass (where threads exist: not in a browser page).
  HeadlessFrontEnd(Settings settings, FrameRecorder& recorder, bool guard_stalls = true);
  ~HeadlessFrontEnd() override;

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  bool looks_at_frames() const override { return recorder_.looks_at_frames(); }
  void service(PcTime now) override;

 private:
  [[noreturn]] void stop_at_time_limit();
  // The guard on host time: ends the run when the time limit has passed in
  // host time without PC time moving on.
  void guard();
  [[noreturn]] void stop_stalled();

  Settings settings_;
  FrameRecorder& recorder_;
  bool guard_stalls_;
  std::atomic<PcTime> reached_{0};  // the PC time reached, as the guard sees it
  std::mutex guard_mutex_;
  std::condition_variable guard_wake_;
  bool guard_stop_ = false;
  std::thread guard_;
};

}  // namespace pc::host
