// The front end of a program linked with the window: the window where a display
// is reachable, headless otherwise, or as the environment asks; the program
// has no say. This may run before main (the machine boots on first use, and
// global objects of the program may use it), so everything here is reached
// through function-local statics.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "host/headless_front_end.h"
#include "host/start_up.h"
#include "host/window/window_front_end.h"
#include "platform/machine/front_end.h"

namespace pc {
namespace {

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

// A render driver asked for by name must be one SDL has here.
void check_renderer(const std::string& name) {
  if (name.empty()) return;
  std::string known;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
    if (name == info.name) return;
    known += (known.empty() ? "" : ", ") + std::string(info.name);
  }
  host::refuse_to_start("UNCHAINED_RENDERER: SDL has no renderer '" + name + "' here (" + known + ")");
}

}  // namespace

std::unique_ptr<FrontEnd> make_front_end() {
  host::Settings settings = host::settings_from_environment();

  bool window = false;
  std::string why_not;
  switch (settings.front_end) {
    case host::FrontEndChoice::Window:
      if (!display_reachable(why_not))
        host::refuse_to_start("UNCHAINED_FRONTEND: the window front end needs a display, but " + why_not);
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

  if (window) check_renderer(settings.renderer);
  host::FrameRecorder& recorder = host::start_recorder(settings);

  if (window) return std::make_unique<host::WindowFrontEnd>(std::move(settings), recorder);
  return std::make_unique<host::HeadlessFrontEnd>(std::move(settings), recorder);
}

}  // namespace pc
