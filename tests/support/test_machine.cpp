/*
 * Boots, reaches and runs the one current machine: capture() finds by dynamic_cast the front end
 * boot_headless() installed, and run_for() turns a duration into an absolute time.
 */
#include "tests/support/test_machine.h"

#include <memory>
#include <stdexcept>

namespace pc::testing {

Machine& boot_headless(size_t keep_frames) { return reboot(std::make_unique<CaptureFrontEnd>(keep_frames)); }

CaptureFrontEnd& capture() {
  auto* front_end = dynamic_cast<CaptureFrontEnd*>(&machine().front_end());
  if (!front_end) throw std::logic_error("capture(): the running machine was not booted by boot_headless()");
  return *front_end;
}

void run_for(PcTime duration) {
  Machine& m = machine();
  m.run_until(m.now() + duration);
}

}  // namespace pc::testing
