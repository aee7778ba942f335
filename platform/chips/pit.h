#pragma once
// The 8253/8254 programmable interval timer. Channel 0 drives IRQ 0; at the
// BIOS's divisor of 65536 it ticks 1,193,182 / 65,536 times a second (about
// 18.2). Channel 0 may be reprogrammed through ports 40h and 43h; channels 1
// and 2 keep their programming but drive nothing here.

#include <array>
#include <cstdint>

#include "platform/time/clock.h"
#include "platform/chips/port_bus.h"

namespace pc {

struct PitChannel {
  uint8_t access = 3;        // control word bits 5-4: 1 low byte, 2 high byte, 3 low then high
  uint8_t mode = 3;          // control word bits 3-1: counting mode (3 = square wave)
  uint32_t divisor = 65536;  // reload value; a written 0 means 65536
  uint8_t written_low = 0;   // low byte of a low-then-high reload write
  bool write_high_next = false;
  bool read_high_next = false;
  bool latched = false;      // a counter-latch command holds `latch` until it is read
  uint16_t latch = 0;
};

struct PitRegisters {
  std::array<PitChannel, 3> channel{};
};

class Pit {
 public:
  static constexpr uint64_t kInputHz = 1193182;

  Pit();
  void attach(PortBus& bus, Clock& clock);

  // Channel 0's next output tick after the last one taken, and taking it.
  PcTime next_tick() const { return next_tick_; }
  void take_tick();
  uint64_t ticks_taken() const { return ticks_since_epoch_; }

  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  const PitRegisters& registers() const { return regs_; }

 private:
  PcTime tick_time(uint64_t k) const;
  uint16_t current_count(int channel) const;
  void reload(int channel);

  PitRegisters regs_;
  Clock* clock_ = nullptr;
  // Channel 0 ticks at epoch_ + k * divisor / kInputHz seconds, k = 1, 2, ...;
  // each channel's count starts at its epoch, the moment its reload was written.
  std::array<PcTime, 3> epoch_{};
  uint64_t ticks_since_epoch_ = 0;
  // tick_time(ticks_since_epoch_ + 1), kept up to date: the machine asks for it
  // every time the program waits.
  PcTime next_tick_ = 0;
};

}  // namespace pc
