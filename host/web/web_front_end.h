#pragma once
// The browser front ends: the program in a page, its frames on the page's
// canvas (320 x 200 shown at the 4:3 shape of the PC's monitor, square-edged
// pixels), the page's keyboard as the PC's.
//
// PageFrontEnd runs on the page's clock (page_clock.h): 70 PC frames a second
// paced by the browser's animation frames, at each of which the newest frame
// is drawn and the keys pressed since then reach the PC. The key script, the
// shots and the frame log work there too, on that clock.
//
// PageHeadlessFrontEnd is the headless front end inside a page: the virtual
// clock, the key script, the shots and the frame log, the PC-time limit, so
// that a run in the browser gives the frames a native headless run gives.
// It hands the browser its turn every kYieldEveryMs of host time (drawing the
// newest frame then), so the page stays alive; a browser has no second thread
// to watch a program that lets no PC time pass.
//
// Both leave the run's last frame on the canvas when the program ends.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/frame_recorder.h"
#include "host/headless_front_end.h"
#include "host/host_settings.h"
#include "host/web/page_keys.h"
#include "platform/machine/front_end.h"

namespace pc::host {

class PageFrontEnd : public FrontEnd {
 public:
  PageFrontEnd(Settings settings, FrameRecorder& recorder);
  ~PageFrontEnd() override;

  std::unique_ptr<Clock> make_clock() override;
  void attach(Machine& machine) override;
  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  void service(PcTime now) override;

  // The page's keyboard (its events arrive while the program waits).
  PageKeyboard& keyboard() { return keyboard_; }

 private:
  struct KeyChange {
    Key key;
    bool pressed;
  };
  void animation_frame();
  void deliver_keys();

  Settings settings_;
  FrameRecorder& recorder_;
  Machine* machine_ = nullptr;
  PageKeyboard keyboard_;
  std::vector<KeyChange> pending_keys_;  // from the page, for the PC at its next look
  const Frame* latest_ = nullptr;        // the machine's newest frame
  bool drawn_ = true;                    // latest_ is on the canvas
};

class PageHeadlessFrontEnd : public HeadlessFrontEnd {
 public:
  static constexpr double kYieldEveryMs = 50;

  PageHeadlessFrontEnd(Settings settings, FrameRecorder& recorder);
  ~PageHeadlessFrontEnd() override;

  void present(const Frame& frame, uint64_t frame_number, PcTime time) override;
  // The canvas shows the frames as they come.
  bool looks_at_frames() const override { return true; }
  void service(PcTime now) override;

 private:
  const Frame* latest_ = nullptr;
  bool drawn_ = true;
  double last_yield_ms_;
  uint32_t services_ = 0;
};

}  // namespace pc::host
