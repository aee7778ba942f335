/*
 * Gives the program's handlers and the BIOS routines far addresses, stores those in the vector
 * table in emulated memory, and runs whatever an address stands for. A handler first gets its
 * address from handler_address, and set_vector can then install it. Calls through a vector read
 * memory afresh each time, so a program that overwrites the table changes what runs. All calls end
 * in one function, which keeps the interrupt flag and the nesting count.
 */
#include "platform/cpu/interrupts.h"

#include <cstdio>

#include "platform/memory/memory_map.h"

namespace pc {
namespace {
// The spacing only makes addresses distinct, as no code bytes are run from there: handler 2 is
// known by offset 20h. It leaves room for 4096 handlers in the 64 KB segment.
constexpr uint16_t kHandlerStride = 0x10;

std::string describe(FarAddr a) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", a.segment, a.offset);
  return text;
}
}  // namespace

InterruptTable::InterruptTable(AddressSpace& memory, std::function<void()> reenabled)
    : memory_(memory), reenabled_(std::move(reenabled)) {}

// Each entry takes four bytes, offset word first and segment word second: vector 8 has its offset
// at 20h and its segment at 22h.
FarAddr InterruptTable::vector(uint8_t n) {
  FarAddr entry{memory_map::kVectorTableSegment, static_cast<uint16_t>(n * 4)};
  return FarAddr{memory_.read16(entry.advanced(2)), memory_.read16(entry)};
}

void InterruptTable::set_vector(uint8_t n, FarAddr target) {
  FarAddr entry{memory_map::kVectorTableSegment, static_cast<uint16_t>(n * 4)};
  memory_.write16(entry, target.offset);
  memory_.write16(entry.advanced(2), target.segment);
}

// Asking again for the same handler returns the same address, so saved vectors can be compared.
// Entries are never removed, which keeps addresses already handed out valid.
FarAddr InterruptTable::handler_address(InterruptHandler handler) {
  if (!handler) return FarAddr{};
  for (size_t i = 0; i < handlers_.size(); ++i)
    if (handlers_[i] == handler) return FarAddr{memory_map::kCodeSegment, static_cast<uint16_t>(i * kHandlerStride)};
  if (handlers_.size() >= 0x10000 / kHandlerStride)
    throw InterruptError("interrupt handlers: the code segment has no room for another handler");
  handlers_.push_back(handler);
  return FarAddr{memory_map::kCodeSegment, static_cast<uint16_t>((handlers_.size() - 1) * kHandlerStride)};
}

void InterruptTable::add_bios_routine(uint16_t offset, BiosRoutine routine) { bios_[offset] = std::move(routine); }

bool InterruptTable::is_bios_routine(FarAddr target) const {
  return target.segment == memory_map::kRomSegment && bios_.count(target.offset);
}

// Must accept the same addresses as the lookup in call, since call_vector relies on it to report a
// bad vector by number.
bool InterruptTable::callable(FarAddr target) const {
  if (target.segment == memory_map::kCodeSegment)
    return target.offset % kHandlerStride == 0 && target.offset / kHandlerStride < handlers_.size();
  return is_bios_routine(target);
}

void InterruptTable::call_vector(uint8_t n, Regs& regs, bool dispatching) {
  const FarAddr target = vector(n);
  if (!callable(target)) {
    char number[8];
    std::snprintf(number, sizeof number, "%02Xh", n);
    throw InterruptError("interrupt " + std::string(number) + " through a vector that holds " + describe(target) +
                         ", which is neither a handler of the program nor a routine of the BIOS (the vector was "
                         "never set, or something stored over it)");
  }
  call(target, regs, dispatching);
}

void InterruptTable::call(FarAddr target) {
  Regs unused;
  call(target, unused);
}

void InterruptTable::call(FarAddr target, Regs& regs, bool dispatching) {
  InterruptHandler handler = nullptr;
  const BiosRoutine* routine = nullptr;
  if (target.segment == memory_map::kCodeSegment && target.offset % kHandlerStride == 0 &&
      target.offset / kHandlerStride < handlers_.size()) {
    handler = handlers_[target.offset / kHandlerStride];
  } else if (target.segment == memory_map::kRomSegment) {
    auto it = bios_.find(target.offset);
    if (it != bios_.end()) routine = &it->second;
  }
  if (!handler && !routine)
    throw InterruptError("interrupt call of " + describe(target) +
                         ", which is neither a handler of the program nor a routine of the BIOS");
  // Checked before any state changes, so a refused call leaves the flag and the count as they
  // were.
  if (nesting_ >= kMaxNesting)
    throw InterruptError("interrupt calls nested too deeply at " + describe(target) +
                         " (a handler that calls itself?)");

  // pushf / clear IF ... iret: the flags come back even if the routine throws.
  struct FlagsSaved {
    InterruptTable& table;
    bool flag;
    ~FlagsSaved() {
      table.interrupt_flag_ = flag;
      --table.nesting_;
    }
  };
  bool enabled_before = interrupt_flag_;
  {
    // Built before the count goes up; its destructor undoes both changes on return or throw. The
    // saved flag wins even if the routine called enable or disable.
    FlagsSaved saved{*this, enabled_before};
    ++nesting_;
    interrupt_flag_ = false;
    // A program handler takes no arguments, so regs reaches only BIOS routines.
    if (handler) {
      handler();
    } else {
      BiosRoutine copy = *routine;  // a routine may replace itself while it runs
      copy(regs);
    }
  }
  // The iret set IF again: what became pending meanwhile is taken now.
  if (enabled_before && !dispatching && reenabled_) reenabled_();
}

void InterruptTable::enable() {
  interrupt_flag_ = true;
  if (reenabled_) reenabled_();
}

}  // namespace pc
