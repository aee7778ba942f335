#pragma once
// A keyboard to drive in tests: key events scheduled at PC times, and a
// handler of the program's own that records every byte it reads at port 60h.

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "platform/chips/keyboard_controller.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "tests/support/test_machine.h"

namespace pc::keyboard_test {

using namespace memory_map;
using testing::boot_headless;
using testing::run_for;

struct Received {
  PcTime time;
  uint8_t byte;
  friend bool operator==(const Received&, const Received&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << r.time / kMillisecond << "ms:" << std::hex << int{r.byte} << std::dec;
  }
};
inline std::vector<Received> received;

// A handler like a game's own: one byte from port 60h per interrupt, then EOI.
inline void recording_keyboard_handler() {
  received.push_back({machine().now(), in_byte(0x60)});
  out_byte(0x20, 0x20);
}

struct KeyEvent {
  PcTime at_ms;
  Key key;
  bool down;
};

inline void play(const std::vector<KeyEvent>& script) {
  Machine& m = machine();
  for (const KeyEvent& e : script)
    m.schedule(e.at_ms * kMillisecond, [&m, e] { m.keyboard().key_event(e.key, e.down); });
}

inline std::vector<uint8_t> bytes_of(const std::vector<Received>& list) {
  std::vector<uint8_t> out;
  for (const auto& r : list) out.push_back(r.byte);
  return out;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_headless();
    received.clear();
  }
  void record() { set_vect(0x09, recording_keyboard_handler); }
};

}  // namespace pc::keyboard_test
