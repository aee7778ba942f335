#pragma once
// Which PC keys a host holds down, so that the PC's keyboard sees each key go
// down once however often the host repeats it (the PC's keyboard repeats held
// keys itself), never a release of a key it does not hold, and, when the host
// loses the focus, a release of every held key, since their releases would go
// to another window. The window and the page front ends share it.

#include <cstddef>
#include <vector>

#include "platform/chips/keys.h"

namespace pc::host {

class HeldKeys {
 public:
  HeldKeys() : held_(static_cast<size_t>(Key::Count), false) {}

  // True when the key changes state, which the PC should then be told of.
  bool change(Key key, bool pressed) {
    const size_t index = static_cast<size_t>(key);
    if (held_[index] == pressed) return false;
    held_[index] = pressed;
    return true;
  }
  // Lets go of every held key, calling released(key) for each.
  template <class Released>
  void release_all(Released released) {
    for (size_t i = 0; i < held_.size(); ++i) {
      if (!held_[i]) continue;
      held_[i] = false;
      released(static_cast<Key>(i));
    }
  }
  bool held(Key key) const { return held_[static_cast<size_t>(key)]; }

 private:
  std::vector<bool> held_;
};

}  // namespace pc::host
