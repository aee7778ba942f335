#pragma once
// Plays a key script into the PC's keyboard: each event is scheduled on the
// machine at its PC time, so a headless run sees it at exactly that moment.

#include <vector>

#include "host/host_settings.h"
#include "platform/machine/machine.h"

namespace pc::host {

void schedule_key_script(Machine& machine, const std::vector<KeyScriptEvent>& events);

}  // namespace pc::host
