#pragma once
// The keyboard and its 8042 controller, as the program sees them.
//
// Host key events become the scan-code set 1 bytes the keyboard sends (make;
// break = make | 80h; E0h before each code of the grey keys; the Pause and
// Print Screen sequences), including the keyboard's own typematic repeat of
// the most recently pressed key. The bytes queue up; one at a time sits in the
// output buffer (port 60h, status bit 0 at port 64h), and each byte that
// reaches it raises IRQ 1. Reading port 60h takes the byte and lets the next
// one in. Port 61h (system control port B) keeps what is written to it.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/time/clock.h"
#include "platform/chips/keys.h"
#include "platform/chips/port_bus.h"

namespace pc {

struct KeyboardControllerRegisters {
  uint8_t output = 0x00;       // port 60h: the byte in the output buffer
  uint8_t status = 0x14;       // port 64h: bit 0 output buffer full, bit 2 system flag, bit 4 not inhibited
  uint8_t command_byte = 0x45; // 8042 command byte: bit 0 IRQ 1 enabled, bit 4 keyboard disabled, bit 6 translate
  uint8_t port_b = 0x00;       // port 61h: bits 0-1 speaker gate and data; kept, no effect here
  uint8_t pending_command = 0; // 8042 command (port 64h) waiting for its data byte at port 60h
  uint8_t keyboard_command = 0;// keyboard command (port 60h) waiting for its parameter byte
};

class KeyboardController {
 public:
  static constexpr uint16_t kDataPort = 0x60;
  static constexpr uint16_t kPortB = 0x61;
  static constexpr uint16_t kStatusPort = 0x64;
  static constexpr uint8_t kOutputFull = 0x01;
  static constexpr size_t kQueueLimit = 64;  // bytes; the keyboard drops events beyond it

  // raise_irq1 is called each time a byte reaches the output buffer.
  KeyboardController(Clock& clock, std::function<void()> raise_irq1);
  void attach(PortBus& bus);

  // A host key went down or up at the current PC time.
  void key_event(Key key, bool pressed);

  // The next typematic repeat, if a key is repeating; and sending it.
  std::optional<PcTime> next_event() const {
    if (!repeating_ || !scanning_) return std::nullopt;
    return next_repeat_;
  }
  void take_event();

  bool key_held(Key key) const;
  size_t bytes_queued() const { return queue_.size(); }

  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  const KeyboardControllerRegisters& registers() const { return regs_; }

  // Typematic timing (the keyboard's power-on defaults: 500 ms, then 10 a second).
  PcTime repeat_delay() const { return repeat_delay_; }
  PcTime repeat_period() const { return repeat_period_; }

 private:
  void send(const std::vector<uint8_t>& bytes);
  void reply(uint8_t byte);
  void fill_output();
  std::vector<uint8_t> make_bytes(Key key) const;
  std::vector<uint8_t> break_bytes(Key key) const;
  void keyboard_data(uint8_t value);
  bool keyboard_enabled() const { return !(regs_.command_byte & 0x10); }

  KeyboardControllerRegisters regs_;
  Clock& clock_;
  std::function<void()> raise_irq1_;
  std::deque<uint8_t> queue_;
  std::vector<bool> held_ = std::vector<bool>(static_cast<size_t>(Key::Count), false);
  std::optional<Key> repeating_;
  PcTime next_repeat_ = 0;
  PcTime repeat_delay_ = 500 * kMillisecond;
  PcTime repeat_period_ = 100 * kMillisecond;
  bool scanning_ = true;  // keyboard commands F5 / F4 stop and restart scanning
};

}  // namespace pc
