#pragma once
// The emulated PC: memory, far heap, port bus, interrupt controller, timer,
// keyboard controller, VGA, the BIOS and DOS services, and the clock.
//
// The machine boots on first use (global objects of the program may reach it
// before main runs), with the front end that the host layer picks from the
// environment. Time passes for the program only where it waits: reads of the
// VGA status register, BIOS waits, and halting; events and interrupts are
// taken there, in time order.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/firmware/bios.h"
#include "platform/memory/address_space.h"
#include "platform/time/clock.h"
#include "platform/memory/far_heap.h"
#include "platform/machine/front_end.h"
#include "platform/chips/keys.h"
#include "platform/chips/port_bus.h"
#include "platform/vga/vga.h"

namespace pc {

class Pic;
class Pit;
class KeyboardController;
class InterruptTable;

// A state the PC could never leave (hlt with interrupts off, nothing left to
// happen), reported instead of hanging.
class MachineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Machine : public VgaHost, public BiosHost {
 public:
  explicit Machine(std::unique_ptr<FrontEnd> front_end);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  AddressSpace& memory();
  PortBus& ports() { return *ports_; }  // inline: every port access of the program asks for it
  FarHeap& heap();
  Vga& vga();
  Pic& pic();
  Pit& pit();
  KeyboardController& keyboard();
  InterruptTable& interrupts();
  Bios& bios();
  Clock& clock();
  FrontEnd& front_end();

  // VgaHost and BiosHost
  PcTime now() override;
  void status_polled(PcTime next_change) override;

  // Runs action at PC time `when` (at once, at the next point where time
  // passes, if `when` is already past). Actions run in time order, ties in the
  // order they were scheduled.
  void schedule(PcTime when, std::function<void()> action);
  // Time passes until t: scheduled actions, timer ticks, frames and interrupts
  // on the way happen at their moments.
  void run_until(PcTime t) override;
  // Takes any interrupt that is pending, unmasked and allowed now.
  void take_interrupts();
  // hlt: time passes until an interrupt has been taken.
  void halt() override;

  // What a call of the program into the machine (a port access, a BIOS or
  // DOS call, a key query) takes of PC time. On a real PC time passes at
  // every instruction, so a loop that asks again and again sees its key or
  // its tick arrive; here each call counts this much, about what a port
  // access of the ISA bus takes. What is counted passes, with whatever falls
  // due on the way, once kCallQuantum has been counted, and before any wait.
  static constexpr PcTime kCallTime = kMicrosecond;
  static constexpr PcTime kCallQuantum = 16 * kMicrosecond;
  void count_call() {
    owed_ += kCallTime;
    if (owed_ >= kCallQuantum) pay_owed();
  }

  // Frames presented so far; the front end gets them numbered from 1.
  uint64_t frames_shown() const;
  // Hardware interrupts (IRQs) taken so far.
  uint64_t interrupts_taken() const;

 private:
  struct State;
  enum class Event { None, TimerTick, KeyRepeat, FrameStart, Scheduled };
  Event next_event(PcTime& when);
  void dispatch(Event event, PcTime when);
  void on_interrupts_enabled();
  void pay_owed();

  std::unique_ptr<State> state_;
  Clock* clock_ = nullptr;  // state_->clock, one load nearer: every poll asks it
  PortBus* ports_ = nullptr;  // state_->ports, likewise
  PcTime owed_ = 0;  // call time counted but not yet passed
};

// The running machine; boots it with make_front_end() on first use.
Machine& machine();
namespace detail {
// The running machine, null while none runs; kept by machine() and reboot().
inline Machine* running_machine = nullptr;
}  // namespace detail
// The running machine counts one call of the program (see kCallTime).
inline Machine& counted_call() {
  Machine& m = detail::running_machine ? *detail::running_machine : machine();
  m.count_call();
  return m;
}
// Replaces the running machine with a freshly booted one (tests).
Machine& reboot(std::unique_ptr<FrontEnd> front_end);

}  // namespace pc
