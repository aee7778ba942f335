#include "host/window/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/key_script_player.h"
#include "host/window/sdl_keys.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/time/real_clock.h"

namespace pc::host {

PictureRect picture_rect(int width, int height) {
  constexpr int kUnitW = WindowFrontEnd::kDisplayWidth;
  constexpr int kUnitH = WindowFrontEnd::kDisplayHeight;
  PictureRect rect;
  const int scale = std::min(width / kUnitW, height / kUnitH);
  if (scale >= 1) {
    rect.w = kUnitW * scale;
    rect.h = kUnitH * scale;
  } else if (width * kUnitH > height * kUnitW) {  // smaller than one unit: fit the 4:3 shape
    rect.h = std::max(height, 1);
    rect.w = std::max(rect.h * kUnitW / kUnitH, 1);
  } else {
    rect.w = std::max(width, 1);
    rect.h = std::max(rect.w * kUnitH / kUnitW, 1);
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

WindowFrontEnd::WindowFrontEnd(Settings settings, FrameRecorder& recorder)
    : settings_(std::move(settings)),
      recorder_(recorder),
      held_(static_cast<size_t>(Key::Count), false) {}

namespace {

// Once the process is exiting, the display may be the reason (Xlib exits when
// its connection breaks): the window is then left to the end of the process
// rather than destroyed through a connection that may never answer.
bool g_process_exiting = false;
void note_process_exiting() { g_process_exiting = true; }

}  // namespace

WindowFrontEnd::~WindowFrontEnd() {
  if (!g_process_exiting) destroy();
}

std::unique_ptr<Clock> WindowFrontEnd::make_clock() { return std::make_unique<RealClock>(); }

void WindowFrontEnd::attach(Machine& machine) {
  machine_ = &machine;
  schedule_key_script(machine, settings_.keys);
}

void WindowFrontEnd::open() {
  // Registered after the machine's own exit-time teardown, so it runs first.
  static const bool exit_noted = std::atexit(note_process_exiting) == 0;
  (void)exit_noted;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Keep the desktop as it is when the window loses focus in full screen.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  int scale = 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 9 / 10 / kDisplayWidth, usable.h * 9 / 10 / kDisplayHeight));
  window_ = SDL_CreateWindow("Unchained", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDisplayWidth * scale,
                             kDisplayHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // Presents wait for the host's blank, so that no picture is replaced in the
  // middle of a scan; a renderer that cannot is still better than none.
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
  if (!texture_) {
    std::fprintf(stderr, "unchained: cannot open the window: %s\n", SDL_GetError());
    close_and_exit(EXIT_FAILURE);
  }
  SDL_SetWindowMinimumSize(window_, kDisplayWidth, kDisplayHeight);
  SDL_RaiseWindow(window_);
  read_refresh();
}

void WindowFrontEnd::read_refresh() {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  pacer_.set_refresh(PresentPacer::refresh_period(hz));
}

namespace {

PresentPacer::Duration host_time(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<PresentPacer::Duration>(t.time_since_epoch());
}

}  // namespace

void WindowFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  recorder_.frame(frame, frame_number, time);
  if (!window_) open();
  // A program that waits with a still picture costs the host no drawing.
  if (!latest_ || latest_->rgb != frame.rgb) {
    if (!latest_) latest_ = std::make_unique<Frame>();
    *latest_ = frame;
    latest_number_ = frame_number;
    texture_current_ = false;
    pacer_.picture_waiting();
  }
  show_if_due(std::chrono::steady_clock::now());
  pump_events();
}

void WindowFrontEnd::show_if_due(std::chrono::steady_clock::time_point now) {
  if (!renderer_ || !pacer_.due(host_time(now))) return;
  // Nothing to see; and a present there may wait for a blank that never comes.
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
  draw();
}

void WindowFrontEnd::draw() {
  if (!texture_current_ && latest_) {
    SDL_UpdateTexture(texture_, nullptr, latest_->rgb.data(), Frame::kWidth * 3);
    texture_current_ = true;
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect picture = picture_rect(width, height);
  const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (latest_) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  const auto started = std::chrono::steady_clock::now();
  SDL_RenderPresent(renderer_);
  const auto returned = std::chrono::steady_clock::now();
  pacer_.presented(host_time(started), host_time(returned));
  if (watcher_) watcher_(Presented{latest_number_, started, returned});
}

void WindowFrontEnd::service(PcTime now) {
  recorder_.time_passed(now);
  // Looked at before the window opens too: SDL turns Ctrl+C into a quit event.
  const auto host_now = std::chrono::steady_clock::now();
  show_if_due(host_now);
  if (host_now < next_events_) return;
  next_events_ = host_now + kEventInterval;
  pump_events();
}

void WindowFrontEnd::pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void WindowFrontEnd::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_and_exit(EXIT_SUCCESS);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handle_key(event.key, event.type == SDL_KEYDOWN);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      restore_texture(event.type == SDL_RENDER_DEVICE_RESET);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close_and_exit(EXIT_SUCCESS);
        case SDL_WINDOWEVENT_FOCUS_LOST:
          release_held_keys();
          break;
        // Drawn again at the next present the pacer allows: a drag of the
        // window's edge sends many of these, each would wait for a blank.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          pacer_.picture_waiting();
          break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // another display, perhaps of another refresh
          read_refresh();
          pacer_.picture_waiting();
          break;
#endif
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void WindowFrontEnd::handle_key(const SDL_KeyboardEvent& key, bool pressed) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_RETURN) {
    if (pressed && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) toggle_full_screen();
      enter_taken_by_toggle_ = true;
      return;
    }
    if (!pressed && enter_taken_by_toggle_) {
      enter_taken_by_toggle_ = false;
      return;
    }
  }
  // The PC's keyboard repeats held keys itself.
  if (key.repeat) return;
  const auto pc_key = pc_key_for(code);
  if (!pc_key || !machine_) return;
  const size_t index = static_cast<size_t>(*pc_key);
  if (held_[index] == pressed) return;
  held_[index] = pressed;
  machine_->keyboard().key_event(*pc_key, pressed);
}

// Keys let go while another window had the focus would stay down for the PC.
void WindowFrontEnd::release_held_keys() {
  for (size_t i = 0; i < held_.size(); ++i) {
    if (!held_[i]) continue;
    held_[i] = false;
    if (machine_) machine_->keyboard().key_event(static_cast<Key>(i), false);
  }
  enter_taken_by_toggle_ = false;
}

// The renderer may lose what the texture held (and with its device, the
// texture itself).
void WindowFrontEnd::restore_texture(bool recreate) {
  if (!renderer_) return;
  if (recreate) {
    SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
    if (!texture_) {
      std::fprintf(stderr, "unchained: the window lost its picture: %s\n", SDL_GetError());
      close_and_exit(EXIT_FAILURE);
    }
  }
  texture_current_ = false;
  pacer_.picture_waiting();
}

void WindowFrontEnd::toggle_full_screen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    std::fprintf(stderr, "unchained: cannot switch full screen: %s\n", SDL_GetError());
  read_refresh();
  pacer_.picture_waiting();
}

void WindowFrontEnd::destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowFrontEnd::close_and_exit(int status) {
  if (!recorder_.finish()) status = FrameRecorder::kWriteFailedExitStatus;
  destroy();
  SDL_Quit();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace pc::host
