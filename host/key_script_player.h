#pragma once
// Plays a key script into the PC's keyboard: each event is scheduled on the
// machine at its PC time, so a headless run sees it at exactly that moment.
// Every key the program receives goes through deliver_key, which also hands
// it to the recorder (UNCHAINED_RECORD).

#include <vector>

#include "host/frame_recorder.h"
#include "host/host_settings.h"
#include "platform/machine/machine.h"

namespace pc::host {

// The key event reaches the PC's keyboard now, and the recording.
void deliver_key(Machine& machine, FrameRecorder& recorder, Key key, bool pressed);

void schedule_key_script(Machine& machine, FrameRecorder& recorder, const std::vector<KeyScriptEvent>& events);

// The moment a key event that arrives from the host at PC time `now` is
// delivered: the next whole millisecond after it, a moment a key script can
// name, so that a recording replays exactly.
constexpr PcTime key_delivery_time(PcTime now) { return (now / kMillisecond + 1) * kMillisecond; }

}  // namespace pc::host
