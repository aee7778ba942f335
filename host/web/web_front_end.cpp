#include "host/web/web_front_end.h"

#include <emscripten/html5.h>

#include "host/key_script_player.h"
#include "host/web/page.h"
#include "host/web/page_clock.h"
#include "platform/machine/machine.h"

namespace pc::host {
namespace {

// Keys and focus are the whole page's, not only the canvas's.
const char* const kPageTarget = EMSCRIPTEN_EVENT_TARGET_WINDOW;

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* front_end) {
  auto& page = *static_cast<PageFrontEnd*>(front_end);
  // True: the page does not act on the PC's keys itself (F5 reloading it, the
  // arrows scrolling it).
  return page.keyboard().key(event->code, type == EMSCRIPTEN_EVENT_KEYDOWN, event->repeat != 0);
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* front_end) {
  static_cast<PageFrontEnd*>(front_end)->keyboard().release_all();
  return EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* event, void* front_end) {
  if (event->hidden) static_cast<PageFrontEnd*>(front_end)->keyboard().release_all();
  return EM_FALSE;
}

}  // namespace

PageFrontEnd::PageFrontEnd(Settings settings, FrameRecorder& recorder)
    : settings_(std::move(settings)),
      recorder_(recorder),
      keyboard_([this](Key key, bool pressed) { pending_keys_.push_back(KeyChange{key, pressed}); }) {}

PageFrontEnd::~PageFrontEnd() {
  // The run's last frame stays on the page.
  if (!drawn_ && latest_) page::show(*latest_);
  emscripten_set_keydown_callback(kPageTarget, nullptr, true, nullptr);
  emscripten_set_keyup_callback(kPageTarget, nullptr, true, nullptr);
  emscripten_set_blur_callback(kPageTarget, nullptr, true, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
}

std::unique_ptr<Clock> PageFrontEnd::make_clock() {
  return std::make_unique<PageClock>([this] { animation_frame(); }, /*jumps=*/settings_.record_path.empty());
}

void PageFrontEnd::attach(Machine& machine) {
  machine_ = &machine;
  schedule_key_script(machine, recorder_, settings_.keys);
  emscripten_set_keydown_callback(kPageTarget, this, true, on_key);
  emscripten_set_keyup_callback(kPageTarget, this, true, on_key);
  emscripten_set_blur_callback(kPageTarget, this, true, on_blur);
  emscripten_set_visibilitychange_callback(this, true, on_visibility);
}

void PageFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  recorder_.frame(frame, frame_number, time);
  latest_ = &frame;
  drawn_ = false;
}

void PageFrontEnd::service(PcTime now) {
  recorder_.time_passed(now);
  deliver_keys();
}

void PageFrontEnd::animation_frame() {
  if (!drawn_ && latest_) page::show(*latest_);
  drawn_ = true;
  deliver_keys();
}

// At the next whole millisecond of PC time (key_delivery_time), as the
// window's keys, so that a recording (UNCHAINED_RECORD) replays exactly.
void PageFrontEnd::deliver_keys() {
  if (pending_keys_.empty() || !machine_) return;
  Machine& machine = *machine_;
  FrameRecorder& recorder = recorder_;
  const PcTime when = key_delivery_time(machine.clock().now());
  for (const KeyChange& change : pending_keys_) {
    const Key key = change.key;
    const bool pressed = change.pressed;
    machine.schedule(when, [&machine, &recorder, key, pressed] { deliver_key(machine, recorder, key, pressed); });
  }
  pending_keys_.clear();
}

PageHeadlessFrontEnd::PageHeadlessFrontEnd(Settings settings, FrameRecorder& recorder)
    : HeadlessFrontEnd(std::move(settings), recorder, /*guard_stalls=*/false), last_yield_ms_(page::now_ms()) {}

PageHeadlessFrontEnd::~PageHeadlessFrontEnd() {
  if (!drawn_ && latest_) page::show(*latest_);
}

void PageHeadlessFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  HeadlessFrontEnd::present(frame, frame_number, time);
  latest_ = &frame;
  drawn_ = false;
}

void PageHeadlessFrontEnd::service(PcTime now) {
  HeadlessFrontEnd::service(now);
  // The browser's clock is asked now and then only: this runs at every poll.
  if (++services_ % 256 != 0) return;
  const double host_ms = page::now_ms();
  if (host_ms - last_yield_ms_ < kYieldEveryMs) return;
  if (!drawn_ && latest_) page::show(*latest_);
  drawn_ = true;
  page::yield();
  last_yield_ms_ = page::now_ms();
}

}  // namespace pc::host
