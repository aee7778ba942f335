// The front end of a program linked without a window: always headless. This
// may run before main (the machine boots on first use, and global objects of
// the program may use it).

#include "host/headless_front_end.h"
#include "host/start_up.h"
#include "platform/machine/front_end.h"

namespace pc {

std::unique_ptr<FrontEnd> make_front_end() {
  host::Settings settings = host::settings_from_environment();
  if (settings.front_end == host::FrontEndChoice::Window)
    host::refuse_to_start("UNCHAINED_FRONTEND: this program was built without the window front end; "
                          "it runs headless only");
  host::FrameRecorder& recorder = host::start_recorder(settings);
  return std::make_unique<host::HeadlessFrontEnd>(std::move(settings), recorder);
}

}  // namespace pc
