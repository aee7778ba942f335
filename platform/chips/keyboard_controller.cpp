/*
 * Turns key presses and releases into scan-code bytes and hands them to the program one at a time
 * through the output register. Key events and command replies join one queue, and fill_output
 * moves its front byte into the register when that is free, raising IRQ 1 if enabled. Reading the
 * data port frees the register and pulls the next byte, so the program's reads set the pace.
 * Writes go to the controller or, when no controller command awaits data, to the keyboard.
 */
#include "platform/chips/keyboard_controller.h"

namespace pc {
namespace {
constexpr uint8_t kExtended = 0xE0;
constexpr uint8_t kAck = 0xFA;
}  // namespace

KeyboardController::KeyboardController(Clock& clock, std::function<void()> raise_irq1)
    : clock_(clock), raise_irq1_(std::move(raise_irq1)) {}

void KeyboardController::attach(PortBus& bus) {
  // The lambdas capture nothing and get the controller back through the pointer given to claim, so
  // this object must outlive the bus's use of it.
  const auto reader = [](void* kbc, uint16_t port) { return static_cast<KeyboardController*>(kbc)->read(port); };
  const auto writer = [](void* kbc, uint16_t port, uint8_t value) {
    static_cast<KeyboardController*>(kbc)->write(port, value);
  };
  bus.claim(kDataPort, this, reader, writer);
  bus.claim(kPortB, this, reader, writer);
  bus.claim(kStatusPort, this, reader, writer);
}

bool KeyboardController::key_held(Key key) const { return held_[static_cast<size_t>(key)]; }

// Modifiers matter only for Pause and PrintScreen, whose bytes depend on what else is held at that
// moment. A repeat calls this again, so it follows modifiers that changed since the press.
std::vector<uint8_t> KeyboardController::make_bytes(Key key) const {
  bool shift = key_held(Key::LeftShift) || key_held(Key::RightShift);
  bool ctrl = key_held(Key::LeftCtrl) || key_held(Key::RightCtrl);
  bool alt = key_held(Key::LeftAlt) || key_held(Key::RightAlt);
  if (key == Key::Pause) {
    if (ctrl) return {kExtended, 0x46, kExtended, 0xC6};  // Ctrl+Break
    return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};          // make and break at once, nothing on release
  }
  if (key == Key::PrintScreen) {
    if (alt) return {0x54};  // SysRq
    if (shift || ctrl) return {kExtended, 0x37};
    return {kExtended, 0x2A, kExtended, 0x37};
  }
  const KeyInfo& info = key_info(key);
  if (info.extended) return {kExtended, info.make};
  return {info.make};
}

std::vector<uint8_t> KeyboardController::break_bytes(Key key) const {
  bool shift = key_held(Key::LeftShift) || key_held(Key::RightShift);
  bool ctrl = key_held(Key::LeftCtrl) || key_held(Key::RightCtrl);
  bool alt = key_held(Key::LeftAlt) || key_held(Key::RightAlt);
  if (key == Key::Pause) return {};
  if (key == Key::PrintScreen) {
    if (alt) return {0xD4};
    if (shift || ctrl) return {kExtended, 0xB7};
    return {kExtended, 0xB7, kExtended, 0xAA};
  }
  const KeyInfo& info = key_info(key);
  // The release code is the make code with bit 7 set: 1E becomes 9E.
  auto code = static_cast<uint8_t>(info.make | 0x80);
  if (info.extended) return {kExtended, code};
  return {code};
}

void KeyboardController::key_event(Key key, bool pressed) {
  if (key >= Key::Count) return;
  auto index = static_cast<size_t>(key);
  if (pressed) {
    // The host's own auto-repeat is ignored: the keyboard repeats by itself.
    if (held_[index]) return;
    std::vector<uint8_t> bytes = make_bytes(key);
    held_[index] = true;
    if (key == Key::Pause) {
      repeating_.reset();
    } else {
      // The newest key takes over the repeat. Releasing it ends the repeat, even if an older key
      // is still down.
      repeating_ = key;
      next_repeat_ = clock_.now() + repeat_delay_;
    }
    // Held keys are tracked even with scanning off; only the bytes are dropped.
    if (scanning_) send(bytes);
  } else {
    if (!held_[index]) return;
    held_[index] = false;
    if (repeating_ == key) repeating_.reset();
    if (scanning_) send(break_bytes(key));
  }
}

void KeyboardController::take_event() {
  if (!repeating_) return;
  send(make_bytes(*repeating_));
  // Counted from the moment the repeat was due, not from the clock, so a late call does not make
  // the rate drift.
  next_repeat_ += repeat_period_;
}

void KeyboardController::send(const std::vector<uint8_t>& bytes) {
  // A keyboard whose buffer overflows loses whole events, never half a sequence.
  if (bytes.empty() || queue_.size() + bytes.size() > kQueueLimit) return;
  queue_.insert(queue_.end(), bytes.begin(), bytes.end());
  fill_output();
}

// Replies overtake waiting scan codes and are not bound by kQueueLimit. Since each goes to the
// front, two in a row would come out reversed if the first were still queued.
void KeyboardController::reply(uint8_t byte) {
  queue_.push_front(byte);
  fill_output();
}

void KeyboardController::fill_output() {
  // A byte that cannot move yet stays queued, so whatever lifts one of these conditions has to
  // call this again.
  if ((regs_.status & kOutputFull) || queue_.empty() || !keyboard_enabled()) return;
  regs_.output = queue_.front();
  queue_.pop_front();
  regs_.status |= kOutputFull;
  // With bit 0 of the command byte clear the byte still arrives, but the program must poll the
  // status port for it.
  if ((regs_.command_byte & 0x01) && raise_irq1_) raise_irq1_();
}

uint8_t KeyboardController::read(uint16_t port) {
  switch (port) {
    case kDataPort: {
      // Reading takes the byte; with the buffer empty the last byte reads again.
      uint8_t value = regs_.output;
      // The value is saved first because fill_output may put the next byte in the register, and
      // raise its interrupt, before this read returns.
      regs_.status &= static_cast<uint8_t>(~kOutputFull);
      fill_output();
      return value;
    }
    case kPortB:
      return regs_.port_b;
    default:
      return regs_.status;
  }
}

void KeyboardController::write(uint16_t port, uint8_t value) {
  switch (port) {
    case kPortB:
      regs_.port_b = value;
      return;
    case kStatusPort:
      // A new command abandons one still waiting for its data byte.
      regs_.pending_command = 0;
      switch (value) {
        case 0x20: reply(regs_.command_byte); break;  // read command byte
        case 0x60:                                    // write command byte: data follows at 60h
        case 0xD1:                                    // write output port: data follows at 60h
          regs_.pending_command = value;
          break;
        case 0xAA: reply(0x55); break;  // self-test passed
        case 0xAB: reply(0x00); break;  // keyboard interface test passed
        case 0xAD: regs_.command_byte |= 0x10; break;
        case 0xAE:
          regs_.command_byte &= static_cast<uint8_t>(~0x10);
          // Bytes may have queued up while the keyboard was disabled.
          fill_output();
          break;
        default: break;
      }
      return;
    default:
      break;
  }
  if (regs_.pending_command == 0x60) {
    regs_.pending_command = 0;
    regs_.command_byte = value;
    fill_output();
    return;
  }
  if (regs_.pending_command == 0xD1) {
    regs_.pending_command = 0;  // A20 and reset lines: nothing to do here
    return;
  }
  keyboard_data(value);
}

void KeyboardController::keyboard_data(uint8_t value) {
  // The byte after ED or F3 is always its parameter, even if it looks like a command itself.
  if (regs_.keyboard_command == 0xED) {  // LED state: accepted
    regs_.keyboard_command = 0;
    reply(kAck);
    return;
  }
  if (regs_.keyboard_command == 0xF3) {  // typematic rate and delay
    regs_.keyboard_command = 0;
    // For example, 2B gives a delay of (1 + 1) * 250 = 500 ms and a period of (8 + 3) * 2 / 240 s,
    // about 92 ms. A repeat already scheduled keeps its moment.
    repeat_delay_ = (((value >> 5) & 3) + 1) * 250 * kMillisecond;
    // (8 + A) * 2^B * 1/240 s: from 30 a second (00h) to 2 a second (1Fh).
    repeat_period_ = (8 + (value & 7)) * (PcTime{1} << ((value >> 3) & 3)) * kSecond / 240;
    reply(kAck);
    return;
  }
  switch (value) {
    case 0xED:
    case 0xF3:
      regs_.keyboard_command = value;
      reply(kAck);
      break;
    case 0xEE:  // echo
      reply(0xEE);
      break;
    case 0xF4:  // enable scanning
      scanning_ = true;
      reply(kAck);
      break;
    case 0xF5:  // disable scanning and restore defaults
    case 0xF6:  // restore defaults
      // F5 leaves the keyboard silent until F4, F6 or FF; F6 turns scanning on.
      scanning_ = value == 0xF6;
      repeat_delay_ = 500 * kMillisecond;
      repeat_period_ = 100 * kMillisecond;
      queue_.clear();
      reply(kAck);
      break;
    case 0xFF:  // reset: acknowledge, then the self-test result
      scanning_ = true;
      repeat_delay_ = 500 * kMillisecond;
      repeat_period_ = 100 * kMillisecond;
      queue_.clear();
      // Queued at the back, in order, because reply would put the second byte ahead of a first one
      // still waiting.
      queue_.push_back(kAck);
      queue_.push_back(0xAA);
      fill_output();
      break;
    default:
      reply(kAck);
      break;
  }
}

}  // namespace pc
