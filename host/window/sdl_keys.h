#pragma once
// The host keyboard as the PC's: SDL scancodes (key positions, whatever the
// host's layout) to the keys of the PC's 101/102-key keyboard.

#include <optional>

#include <SDL_scancode.h>

#include "platform/chips/keys.h"

namespace pc::host {

std::optional<Key> pc_key_for(SDL_Scancode scancode);

}  // namespace pc::host
