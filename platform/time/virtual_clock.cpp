/*
 * Moves PC time to t, or leaves it when t is not later.
 */
#include "platform/time/virtual_clock.h"

namespace pc {

void VirtualClock::advance_to(PcTime t) {
  if (t > now_) now_ = t;
}

}  // namespace pc
