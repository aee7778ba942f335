#pragma once
// The page's keyboard as the PC's: a browser KeyboardEvent's code (the key's
// position, "KeyA", "ArrowLeft", "F1", whatever the host's layout) to the key
// of the PC's 101/102-key keyboard, as the window front end maps SDL's.
//
// PageKeyboard keeps which PC keys the page holds down: a key goes down once
// however often the browser repeats it (the PC's keyboard repeats held keys
// itself), a release of a key not held is dropped, and when the page loses the
// focus every held key is let go, since its release would go to another window.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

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
  bool held(Key key) const { return held_[static_cast<size_t>(key)]; }

 private:
  std::function<void(Key, bool)> send_;
  std::vector<bool> held_;
};

}  // namespace pc::host
