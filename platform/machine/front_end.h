#pragma once
// What the machine needs of a front end: a clock, the frames it shows, and a
// chance to bring in the host's events. The window and headless front ends of
// host/ implement it; the machine and the program never know which one runs.

#include <cstdint>
#include <memory>

#include "platform/time/clock.h"
#include "platform/vga/frame.h"

namespace pc {

class Machine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Called once while the machine boots, before anything else.
  virtual std::unique_ptr<Clock> make_clock() = 0;
  // Called once the machine is built: schedule scripted events and the like.
  virtual void attach(Machine& machine) = 0;
  // Every frame the VGA shows in a graphics mode, as its display starts.
  virtual void present(const Frame& frame, uint64_t frame_number, PcTime time) = 0;
  // Whether present() looks at the frame's pixels. A front end that only
  // counts frames answers false and spares the machine the scan-out: it is
  // then given the frame as it was last drawn.
  virtual bool looks_at_frames() const { return true; }
  // Called at the points where time passes for the program; the window front
  // end pumps the host's events here.
  virtual void service(PcTime now) = 0;
};

// Defined by the host layer: the front end chosen from the environment at
// start-up. A bad setting is reported there and the program does not start.
std::unique_ptr<FrontEnd> make_front_end();

}  // namespace pc
