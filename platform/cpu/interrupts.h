#pragma once
// The interrupt vector table at 0000:0000 and the CPU's side of interrupts:
// the interrupt flag and the call of whatever a vector points at.
//
// A program's handlers are C++ functions, each known by a far address in the
// code segment; the BIOS's routines are known by addresses in ROM from
// F000:E000 upward. Calling a far address as an interrupt pushes the flags,
// clears IF, runs the routine and restores the flags on return (iret).

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/memory/address_space.h"
#include "platform/cpu/registers.h"

namespace pc {

// A call of an address that holds neither a handler of the program nor a
// routine of the BIOS (a vector never set, a stale or corrupted pointer).
class InterruptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InterruptTable {
 public:
  using BiosRoutine = std::function<void(Regs&)>;
  static constexpr int kMaxNesting = 256;  // deeper means a handler that chains to itself

  // reenabled is called when a return from an interrupt or an sti leaves
  // interrupts enabled, so that pending ones are taken there.
  InterruptTable(AddressSpace& memory, std::function<void()> reenabled);

  FarAddr vector(uint8_t n);
  // Whether a call of target reaches a handler or a BIOS routine.
  bool callable(FarAddr target) const;
  void set_vector(uint8_t n, FarAddr target);

  // The far address a program's handler is known by (assigned on first use).
  FarAddr handler_address(InterruptHandler handler);
  // A BIOS routine at F000:offset.
  void add_bios_routine(uint16_t offset, BiosRoutine routine);
  bool is_bios_routine(FarAddr target) const;

  // int n / a hardware interrupt / a far call of a saved vector with pushf.
  // dispatching: the caller (the machine's interrupt dispatch) takes pending
  // interrupts itself after the return.
  void call(FarAddr target, Regs& regs, bool dispatching = false);
  void call(FarAddr target);
  // The same through vector n, whose number the error of a bad vector names.
  void call_vector(uint8_t n, Regs& regs, bool dispatching = false);

  bool interrupts_enabled() const { return interrupt_flag_; }
  void disable() { interrupt_flag_ = false; }
  void enable();
  int nesting() const { return nesting_; }

 private:
  AddressSpace& memory_;
  std::function<void()> reenabled_;
  std::vector<InterruptHandler> handlers_;  // handler i lives at kCodeSegment:i*kHandlerStride
  std::map<uint16_t, BiosRoutine> bios_;
  bool interrupt_flag_ = true;
  int nesting_ = 0;
};

}  // namespace pc
