#include "host/window/window_front_end.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "host/key_script_player.h"
#include "host/png_image.h"
#include "host/window/debug_view.h"
#include "host/window/sdl_keys.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/time/real_clock.h"

namespace pc::host {

const char kWindowKeysHelp[] =
    "The window's keys: Ctrl+Shift and\n"
    "\n"
    "  F1  this help (again: away)\n"
    "  S   screenshot of the frame shown,\n"
    "      unchained-<PC ms>.png here\n"
    "  P   pause / resume the PC's time\n"
    "  N   paused: one frame on\n"
    "  D   debug view: video memory,\n"
    "      registers, DAC / the picture\n"
    "\n"
    "Alt+Enter  full screen\n"
    "The program sees none of these keys.";

bool software_rasteriser(std::string_view gl_renderer) {
  std::string name(gl_renderer);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

WindowFrontEnd::WindowFrontEnd(Settings settings, FrameRecorder& recorder)
    : settings_(std::move(settings)),
      recorder_(recorder) {}

namespace {

// Once the process is exiting, the display may be the reason (Xlib exits when
// its connection breaks): the window is then left to the end of the process
// rather than destroyed through a connection that may never answer.
bool g_process_exiting = false;
void note_process_exiting() { g_process_exiting = true; }

// The renderer string of the OpenGL context current on this thread.
std::string current_gl_renderer() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

int render_driver_index(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

}  // namespace

WindowFrontEnd::~WindowFrontEnd() {
  if (!g_process_exiting) destroy();
}

std::unique_ptr<Clock> WindowFrontEnd::make_clock() {
  auto clock = std::make_unique<RealClock>(settings_.record_path.empty() ? RealClock::Jumps::Allowed
                                                                         : RealClock::Jumps::Never);
  clock_ = clock.get();
  return clock;
}

void WindowFrontEnd::attach(Machine& machine) {
  machine_ = &machine;
  schedule_key_script(machine, recorder_, settings_.keys);
}

bool WindowFrontEnd::create_renderer(const std::string& driver) {
  // The software renderer draws into the window's own framebuffer, not into
  // one SDL would otherwise keep in an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver == "software" ? "0" : "1");
  const int index = driver.empty() ? -1 : render_driver_index(driver);
  // Presents wait for the host's blank, so that no picture is replaced in the
  // middle of a scan; a renderer that cannot is still better than none.
  renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, index, 0);
  if (!renderer_) return false;
  SDL_RendererInfo info;
  const bool have_info = SDL_GetRendererInfo(renderer_, &info) == 0;
  renderer_name_ = have_info ? info.name : "";
  // The software renderer claims vsync when asked, but its presents are
  // copies to the window that wait for nothing.
  renderer_vsyncs_ = have_info && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && renderer_name_ != "software";
  return true;
}

void WindowFrontEnd::open() {
  // Registered after the machine's own exit-time teardown, so it runs first.
  static const bool exit_noted = std::atexit(note_process_exiting) == 0;
  (void)exit_noted;
  // Keep the desktop as it is when the window loses focus in full screen.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  int scale = 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 9 / 10 / kDisplayWidth, usable.h * 9 / 10 / kDisplayHeight));
  window_ = SDL_CreateWindow("Unchained", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDisplayWidth * scale,
                             kDisplayHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  bool made = window_ && create_renderer(settings_.renderer);
  if (made && settings_.renderer.empty() && renderer_name_.rfind("opengl", 0) == 0 &&
      software_rasteriser(current_gl_renderer())) {
    SDL_DestroyRenderer(renderer_);
    made = create_renderer("software");
  }
  if (made)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
  if (!texture_) {
    std::fprintf(stderr, "unchained: cannot open the window: %s\n", SDL_GetError());
    close_and_exit(EXIT_FAILURE);
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, kDisplayWidth, kDisplayHeight);
  SDL_RaiseWindow(window_);
  read_refresh();
}

void WindowFrontEnd::read_refresh() {
  SDL_DisplayMode mode;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  pacer_.set_refresh(PresentPacer::refresh_period(hz));
  blank_period_ = PresentPacer::refresh_period(hz);
  blank_origin_ = std::chrono::steady_clock::now();
}

namespace {

PresentPacer::Duration host_time(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<PresentPacer::Duration>(t.time_since_epoch());
}

}  // namespace

void WindowFrontEnd::present(const Frame& frame, uint64_t frame_number, PcTime time) {
  recorder_.frame(frame, frame_number, time);
  if (!window_) open();
  latest_number_ = frame_number;
  latest_time_ = time;
  // A program that waits with a still picture costs the host no drawing.
  if (!latest_ || latest_->rgb != frame.rgb || debug_view_) {
    if (!latest_) latest_ = std::make_unique<Frame>();
    *latest_ = frame;
    texture_current_ = false;
    pacer_.picture_waiting();
  }
  show_if_due(std::chrono::steady_clock::now());
  pump_events();
  if (step_) {
    step_ = false;
    paused_ = true;
    pacer_.picture_waiting();
  }
  hold_while_paused();
}

void WindowFrontEnd::show_if_due(std::chrono::steady_clock::time_point now) {
  if (!renderer_) return;
  if (renderer_vsyncs_ ? !pacer_.due(host_time(now)) : !unpaced_present_due(now)) return;
  // Nothing to see; and a present there may wait for a blank that never comes.
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
  draw();
}

void WindowFrontEnd::draw() {
  if (!texture_current_ && latest_) {
    SDL_UpdateTexture(texture_, nullptr, latest_->rgb.data(), Frame::kWidth * 3);
    texture_current_ = true;
    scaled_current_ = false;
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (debug_view_ && latest_ && machine_) {
    const Canvas view = compose_debug_view(machine_->vga(), *latest_, DebugState{latest_number_, latest_time_, paused_});
    draw_canvas(panel_, panel_w_, panel_h_, view, width, height, false);
  } else if (latest_) {
    draw_picture(width, height);
  }
  if (help_shown_) draw_canvas(help_, help_w_, help_h_, compose_help(kWindowKeysHelp), width, height, true);
  const auto started = std::chrono::steady_clock::now();
  SDL_RenderPresent(renderer_);
  const auto returned = std::chrono::steady_clock::now();
  if (!renderer_vsyncs_) last_blank_ = blank_after(started);
  pacer_.presented(host_time(started), host_time(renderer_vsyncs_ ? returned : last_blank_));
  if (watcher_) watcher_(Presented{latest_number_, started, returned});
}

// A renderer whose presents wait for nothing (SDL's software renderer) would
// present every frame of the PC's 70 a second, more than a display shows:
// its presents are made once a refresh, each for a blank on a grid of the
// display's refresh, from a little before it on (the frame newest then), and
// late too, when the program let no time pass for the window before: such a
// present holds the program for nothing, so a late one costs nothing but
// being late.
bool WindowFrontEnd::unpaced_present_due(std::chrono::steady_clock::time_point now) const {
  if (!pacer_.waiting()) return false;
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(blank_period_);
  return now >= last_blank_ + period - std::chrono::duration_cast<std::chrono::steady_clock::duration>(pacer_.lead());
}

std::chrono::steady_clock::time_point WindowFrontEnd::blank_after(std::chrono::steady_clock::time_point t) const {
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(blank_period_);
  if (period <= period.zero() || t < blank_origin_) return t;
  return blank_origin_ + ((t - blank_origin_) / period + 1) * period;
}

void WindowFrontEnd::draw_picture(int width, int height) {
  const PictureLayout layout = picture_layout(width, height, settings_.scale, settings_.aspect);
  const SDL_Rect target{layout.rect.x, layout.rect.y, layout.rect.w, layout.rect.h};
  if (layout.prescale_x == 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    return;
  }
  // Whole multiples, then the smooth step to the target: in one pass here
  // (SDL's own linear scaling in software costs several times more).
  if (!scaled_ || scaled_w_ != target.w || scaled_h_ != target.h) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, target.w, target.h);
    scaled_w_ = target.w;
    scaled_h_ = target.h;
    scaled_current_ = false;
  }
  if (!scaled_) {  // no texture that large here: one nearest-pixel step
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    return;
  }
  if (!scaled_current_) {
    scaler_.prepare(layout);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(scaled_, nullptr, &pixels, &pitch) != 0) return;
    scaler_.scale(*latest_, static_cast<uint32_t*>(pixels), pitch);
    SDL_UnlockTexture(scaled_);
    scaled_current_ = true;
  }
  SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
}

// A canvas on the screen: at the largest whole multiple that fits, centred or
// at the top left, or smoothly made smaller to fit.
void WindowFrontEnd::draw_canvas(SDL_Texture*& texture, int& texture_w, int& texture_h, const Canvas& canvas,
                                 int width, int height, bool centred) {
  if (!texture || texture_w != canvas.width || texture_h != canvas.height) {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, canvas.width,
                                canvas.height);
    texture_w = canvas.width;
    texture_h = canvas.height;
    if (!texture) return;
  }
  SDL_UpdateTexture(texture, nullptr, canvas.rgb.data(), canvas.width * 3);
  const int scale = std::min(width / canvas.width, height / canvas.height);
  SDL_Rect target{0, 0, canvas.width * scale, canvas.height * scale};
  if (scale < 1) {
    const double shrink = std::min(static_cast<double>(width) / canvas.width, static_cast<double>(height) / canvas.height);
    target.w = std::max(1, static_cast<int>(canvas.width * shrink));
    target.h = std::max(1, static_cast<int>(canvas.height * shrink));
  }
  SDL_SetTextureScaleMode(texture, scale < 1 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (centred) {
    target.x = (width - target.w) / 2;
    target.y = (height - target.h) / 2;
  }
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
}

void WindowFrontEnd::service(PcTime now) {
  recorder_.time_passed(now);
  // Looked at before the window opens too: SDL turns Ctrl+C into a quit event.
  const auto host_now = std::chrono::steady_clock::now();
  show_if_due(host_now);
  if (host_now < next_events_) return;
  next_events_ = host_now + kEventInterval;
  pump_events();
  hold_while_paused();
}

// While paused the PC's time stands still: the program is held here, where
// it let time pass, and the window goes on drawing and answering.
void WindowFrontEnd::hold_while_paused() {
  if (!paused_) return;
  const auto began = std::chrono::steady_clock::now();
  update_title();
  while (paused_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 5)) {
      handle(event);
      pump_events();
    }
    show_if_due(std::chrono::steady_clock::now());
  }
  if (clock_) clock_->hold(std::chrono::steady_clock::now() - began);
  update_title();
}

void WindowFrontEnd::update_title() {
  if (!window_) return;
  if (!paused_) {
    SDL_SetWindowTitle(window_, "Unchained");
    return;
  }
  char title[120];
  std::snprintf(title, sizeof title, "Unchained - paused at frame %" PRIu64 ", PC time %" PRIu64 ".%03" PRIu64 " s",
                latest_number_, latest_time_ / kSecond, latest_time_ % kSecond / kMillisecond);
  SDL_SetWindowTitle(window_, title);
}

void WindowFrontEnd::take_screenshot() {
  if (!latest_) return;
  // The PC time at which the frame was showing, in whole milliseconds: the
  // headless shot at that time is the same frame.
  const uint64_t ms = (latest_time_ + kMillisecond - 1) / kMillisecond;
  char name[48];
  std::snprintf(name, sizeof name, "unchained-%08" PRIu64 ".png", ms);
  std::string error;
  if (write_png(name, *latest_, &error))
    std::fprintf(stderr, "unchained: frame %" PRIu64 " (PC time %" PRIu64 " ms) written to %s\n", latest_number_, ms,
                 name);
  else
    std::fprintf(stderr, "unchained: screenshot not written: %s\n", error.c_str());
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

// Ctrl+Shift and a key of the window: taken here, never the PC's.
bool WindowFrontEnd::handle_window_key(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & KMOD_CTRL) == 0 || (key.keysym.mod & KMOD_SHIFT) == 0) return false;
  const SDL_Scancode code = key.keysym.scancode;
  if (code != SDL_SCANCODE_F1 && code != SDL_SCANCODE_S && code != SDL_SCANCODE_P && code != SDL_SCANCODE_N &&
      code != SDL_SCANCODE_D)
    return false;
  if (key.type != SDL_KEYDOWN || key.repeat) return true;
  switch (code) {
    case SDL_SCANCODE_F1: help_shown_ = !help_shown_; break;
    case SDL_SCANCODE_S: take_screenshot(); break;
    case SDL_SCANCODE_P: paused_ = !paused_; break;
    case SDL_SCANCODE_N:
      if (paused_) {
        paused_ = false;
        step_ = true;
      }
      break;
    case SDL_SCANCODE_D:
      debug_view_ = !debug_view_;
      fit_window_to_debug_view();
      break;
    default: break;
  }
  pacer_.picture_waiting();
  return true;
}

// The debug view is read at its own pixels: a window too small for it grows
// while it is shown (within the display) and gets its size back after.
void WindowFrontEnd::fit_window_to_debug_view() {
  if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
  if (!debug_view_) {
    if (size_before_debug_view_[0] > 0) {
      SDL_SetWindowSize(window_, size_before_debug_view_[0], size_before_debug_view_[1]);
      SDL_SetWindowPosition(window_, place_before_debug_view_[0], place_before_debug_view_[1]);
    }
    size_before_debug_view_[0] = 0;
    return;
  }
  if (!latest_ || !machine_) return;
  const Canvas view = compose_debug_view(machine_->vga(), *latest_, DebugState{});
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width >= view.width && height >= view.height) return;
  int wanted_w = std::max(width, view.width), wanted_h = std::max(height, view.height);
  SDL_Rect usable;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    wanted_w = std::min(wanted_w, usable.w);
    wanted_h = std::min(wanted_h, usable.h);
  }
  size_before_debug_view_[0] = width;
  size_before_debug_view_[1] = height;
  SDL_GetWindowPosition(window_, &place_before_debug_view_[0], &place_before_debug_view_[1]);
  SDL_SetWindowSize(window_, wanted_w, wanted_h);
  if (display >= 0)
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void WindowFrontEnd::handle_key(const SDL_KeyboardEvent& key, bool pressed) {
  const SDL_Scancode code = key.keysym.scancode;
  if (handle_window_key(key)) return;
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
  if (held_.change(*pc_key, pressed)) send_key(*pc_key, pressed);
}

// At the next whole millisecond of PC time (key_delivery_time), which the
// machine keeps to the nanosecond, as a replay of the recording will.
void WindowFrontEnd::send_key(Key key, bool pressed) {
  Machine& machine = *machine_;
  FrameRecorder& recorder = recorder_;
  machine.schedule(key_delivery_time(machine.clock().now()),
                   [&machine, &recorder, key, pressed] { deliver_key(machine, recorder, key, pressed); });
}

// Keys let go while another window had the focus would stay down for the PC.
void WindowFrontEnd::release_held_keys() {
  held_.release_all([&](Key key) {
    if (machine_) send_key(key, false);
  });
  enter_taken_by_toggle_ = false;
}

void WindowFrontEnd::destroy_textures() {
  for (SDL_Texture** t : {&texture_, &scaled_, &panel_, &help_}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  scaled_w_ = scaled_h_ = panel_w_ = panel_h_ = help_w_ = help_h_ = 0;
}

// The renderer may lose what the textures held (and with its device, the
// textures themselves).
void WindowFrontEnd::restore_texture(bool recreate) {
  if (!renderer_) return;
  if (recreate) {
    destroy_textures();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, Frame::kWidth,
                                 Frame::kHeight);
    if (!texture_) {
      std::fprintf(stderr, "unchained: the window lost its picture: %s\n", SDL_GetError());
      close_and_exit(EXIT_FAILURE);
    }
  }
  texture_current_ = false;
  scaled_current_ = false;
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
  destroy_textures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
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
