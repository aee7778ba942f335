/*
 * Models the timer's counters by arithmetic on the clock instead of stepping them. Port writes
 * assemble a divisor, and reload then restarts that channel from the current time; reads work out
 * the count from the time elapsed since. For channel 0 the owner compares next_tick with the time
 * and calls take_tick once per tick. Until attach supplies a clock, the time counts as 0.
 */
#include "platform/chips/pit.h"

namespace pc {

// tick_time reads regs_ and epoch_, so both must stay declared before next_tick_ in the class,
// since members are initialised in that order.
Pit::Pit() : next_tick_(tick_time(1)) {}

void Pit::attach(PortBus& bus, Clock& clock) {
  clock_ = &clock;
  const auto reader = [](void* pit, uint16_t port) { return static_cast<Pit*>(pit)->read(port); };
  const auto writer = [](void* pit, uint16_t port, uint8_t value) { static_cast<Pit*>(pit)->write(port, value); };
  for (uint16_t port = 0x40; port <= 0x43; ++port) bus.claim(port, this, reader, writer);
}

// Each tick is computed from the epoch, not from the previous tick, so rounding down never adds
// up. With divisor 65536, tick 1 falls about 54.9 ms after the epoch and tick 1193182 exactly
// 65536 s after it. The 128-bit product keeps the multiplication by kSecond from overflowing.
PcTime Pit::tick_time(uint64_t k) const {
  unsigned __int128 cycles = static_cast<unsigned __int128>(k) * regs_.channel[0].divisor;
  return epoch_[0] + static_cast<PcTime>(cycles * kSecond / kInputHz);
}

void Pit::take_tick() {
  ++ticks_since_epoch_;
  next_tick_ = tick_time(ticks_since_epoch_ + 1);
}

uint16_t Pit::current_count(int channel) const {
  const PitChannel& c = regs_.channel[channel];
  PcTime now = clock_ ? clock_->now() : 0;
  PcTime elapsed = now > epoch_[channel] ? now - epoch_[channel] : 0;
  auto cycles = static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * kInputHz / kSecond);
  // Counts down from the divisor and reloads; 65536 reads as 0.
  return static_cast<uint16_t>(c.divisor - cycles % c.divisor);
}

// The divisor must already be stored, because tick_time(1) uses it for the first tick after the
// new epoch.
void Pit::reload(int channel) {
  epoch_[channel] = clock_ ? clock_->now() : 0;
  if (channel == 0) {
    ticks_since_epoch_ = 0;
    next_tick_ = tick_time(1);
  }
}

uint8_t Pit::read(uint16_t port) {
  if (port == 0x43) return 0xFF;  // the control register is write-only
  int n = port - 0x40;
  PitChannel& c = regs_.channel[n];
  uint16_t count = c.latched ? c.latch : current_count(n);
  uint8_t value;
  switch (c.access) {
    case 1: value = static_cast<uint8_t>(count); c.latched = false; break;
    case 2: value = static_cast<uint8_t>(count >> 8); c.latched = false; break;
    default:
      value = c.read_high_next ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
      // In two-byte access the latch is held until the high byte is read, so both halves come from
      // one count.
      if (c.read_high_next) c.latched = false;
      c.read_high_next = !c.read_high_next;
      break;
  }
  return value;
}

void Pit::write(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    int n = value >> 6;
    if (n == 3) return;  // read-back command (8254): not modelled
    PitChannel& c = regs_.channel[n];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      // A second latch command before the read is ignored and the first count stays.
      if (!c.latched) {
        c.latch = current_count(n);
        c.latched = true;
      }
      return;
    }
    c.access = access;
    c.mode = (value >> 1) & 7;
    if (c.mode > 5) c.mode &= 3;  // modes 6 and 7 are aliases of 2 and 3
    // A control word restarts both byte sequences, but divisor and epoch stay, so channel 0 ticks
    // on at the old rate until a full reload value arrives.
    c.write_high_next = false;
    c.read_high_next = false;
    c.latched = false;
    return;
  }
  int n = port - 0x40;
  PitChannel& c = regs_.channel[n];
  uint32_t divisor;
  switch (c.access) {
    case 1: divisor = value; break;
    case 2: divisor = uint32_t{value} << 8; break;
    default:
      if (!c.write_high_next) {
        c.written_low = value;
        c.write_high_next = true;
        return;
      }
      c.write_high_next = false;
      divisor = c.written_low | (uint32_t{value} << 8);
      break;
  }
  // Bytes A9h then 04h give 1193, about 1000 ticks a second. Mapping 0 to 65536 also keeps
  // current_count from dividing by zero.
  c.divisor = divisor == 0 ? 65536 : divisor;
  reload(n);
}

}  // namespace pc
