#pragma once
// The page's keyboard as the PC's: a browser KeyboardEvent's code (the key's
// position, "KeyA", "ArrowLeft", "F1", whatever the host's layout) to the key
// of the PC's 101/102-key keyboard, as the window front end maps SDL's.
//
// PageKeyboard keeps which PC keys the page holds down (HeldKeys, as the
// window does) and drops the browser's own repeats.

#include <functional>
#include <optional>
#include <string_view>

#include "host/held_keys.h"
#include "platform/chips/keys.h"

namespace pc::host {

std::optional<Key> pc_key_for_code(std::string_view code);

class PageKeyboard {
 public:
  // send gets each change of a PC key, as the PC's keyboard should see it.
  explicit PageKeyboard(std::function<void(Key, bool)> send);

  // A keydown (pressed) or keyup of the page; repeat: the browser's own
  // auto-repeat. True when the key is the PC's, so that the page does not act
  // on it as well (F5 reloading, the arrows scrolling).
  bool key(std::string_view code, bool pressed, bool repeat);
  // The page lost the focus.
  void release_all();
  bool held(Key key) const { return held_.held(key); }

 private:
  std::function<void(Key, bool)> send_;
  HeldKeys held_;
};

}  // namespace pc::host
