// The front end is picked once, at start-up, from the environment; the program
// has no say. This may run before main (the machine boots on first use, and
// global objects of the program may use it), so everything here is reached
// through function-local statics.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "host/frame_recorder.h"
#include "host/headless_front_end.h"
#include "host/host_settings.h"
#include "host/window_front_end.h"
#include "platform/front_end.h"

namespace pc {
namespace {

constexpr int kBadSettingExitStatus = 2;

[[noreturn]] void refuse_to_start(const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "unchained: %s\nunchained: the program was not started\n", why.c_str());
  std::exit(kBadSettingExitStatus);
}

bool real_video_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "evdev") != 0;
}

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Leaves SDL's video initialised when it answers with a real display.
bool display_reachable(std::string& why) {
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("SDL cannot open the display: ") + SDL_GetError();
    return false;
  }
  if (!real_video_driver()) {
    why = std::string("SDL's video driver is '") + SDL_GetCurrentVideoDriver() + "'";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<FrontEnd> make_front_end() {
  host::Settings settings;
  std::string error;
  if (!host::read_settings([](const char* name) { return std::getenv(name); }, settings, error))
    refuse_to_start(error);

  bool window = false;
  std::string why_not;
  switch (settings.front_end) {
    case host::FrontEndChoice::Window:
      if (!display_reachable(why_not))
        refuse_to_start("UNCHAINED_FRONTEND: the window front end needs a display, but " + why_not);
      window = true;
      break;
    case host::FrontEndChoice::Headless:
      break;
    case host::FrontEndChoice::Automatic:
      window = display_reachable(why_not);
      if (!window)
        std::fprintf(stderr, "unchained: no display (%s): running headless\n", why_not.c_str());
      break;
  }

  host::FrameRecorder& recorder = host::FrameRecorder::instance();
  if (!recorder.start(settings.shots_ms, settings.out_dir, settings.hashes_path, error))
    refuse_to_start("UNCHAINED_HASHES: " + error);

  if (window) return std::make_unique<host::WindowFrontEnd>(std::move(settings), recorder);
  return std::make_unique<host::HeadlessFrontEnd>(std::move(settings), recorder);
}

}  // namespace pc
