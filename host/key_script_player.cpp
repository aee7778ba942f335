#include "host/key_script_player.h"

#include "platform/chips/keyboard_controller.h"

namespace pc::host {

void schedule_key_script(Machine& machine, const std::vector<KeyScriptEvent>& events) {
  for (const KeyScriptEvent& event : events) {
    const Key key = event.key;
    const bool pressed = event.pressed;
    machine.schedule(event.ms * kMillisecond,
                     [&machine, key, pressed] { machine.keyboard().key_event(key, pressed); });
  }
}

}  // namespace pc::host
