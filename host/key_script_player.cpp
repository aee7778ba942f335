/*
 * Passes key events to the PC's keyboard and then to the recorder, either at once or queued on the
 * machine for later.
 */
#include "host/key_script_player.h"

#include "platform/chips/keyboard_controller.h"

namespace pc::host {

void deliver_key(Machine& machine, FrameRecorder& recorder, Key key, bool pressed) {
  machine.keyboard().key_event(key, pressed);
  recorder.key_received(machine.clock().now(), key, pressed);
}

void schedule_key_script(Machine& machine, FrameRecorder& recorder, const std::vector<KeyScriptEvent>& events) {
  for (const KeyScriptEvent& event : events) {
    const Key key = event.key;
    const bool pressed = event.pressed;
    // Key and state are copied, but machine and recorder are held by reference and must outlive
    // the queued events.
    machine.schedule(event.ms * kMillisecond,
                     [&machine, &recorder, key, pressed] { deliver_key(machine, recorder, key, pressed); });
  }
}

}  // namespace pc::host
