#pragma once
// Helpers for tests that run code on the emulated PC.
//
//   pc::Machine& m = pc::testing::boot_headless();   // fresh machine, virtual clock
//   ... program code through platform/dos.h ...
//   pc::testing::run_for(100 * pc::kMillisecond);    // time passes: ticks, keys, frames
//   const pc::Frame& f = pc::testing::capture().last_frame();

#include <cstddef>

#include "host/capture_front_end.h"
#include "platform/machine/machine.h"
#include "platform/time/clock.h"
#include "platform/vga/frame.h"

namespace pc::testing {

using host::CaptureFrontEnd;

// Reboots the running machine with a fresh CaptureFrontEnd (virtual clock).
Machine& boot_headless(size_t keep_frames = CaptureFrontEnd::kKeepAll);
// The front end of the machine booted by boot_headless().
CaptureFrontEnd& capture();
// Lets duration of PC time pass on the running machine.
void run_for(PcTime duration);

}  // namespace pc::testing
