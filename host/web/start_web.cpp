// The front end of a program built for the browser: the page, or headless in
// the page where its address asks for it (UNCHAINED_FRONTEND=headless, set by
// the page from its address). This may run before main (the machine boots on
// first use, and global objects of the program may use it).

#include "host/start_up.h"
#include "host/web/web_front_end.h"
#include "platform/machine/front_end.h"

namespace pc {

std::unique_ptr<FrontEnd> make_front_end() {
  host::Settings settings = host::settings_from_environment();
  host::FrameRecorder& recorder = host::start_recorder(settings);
  if (settings.front_end == host::FrontEndChoice::Headless)
    return std::make_unique<host::PageHeadlessFrontEnd>(std::move(settings), recorder);
  // A page is the browser's window: "window" and the default both mean it.
  return std::make_unique<host::PageFrontEnd>(std::move(settings), recorder);
}

}  // namespace pc
