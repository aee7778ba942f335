#pragma once
// The headless clock: PC time moves only when the machine moves it, so a run
// takes no host time to wait and is the same every time.

#include "platform/time/clock.h"

namespace pc {

class VirtualClock : public Clock {
 public:
  VirtualClock() : Clock(/*follows_host=*/false) {}
};

}  // namespace pc
