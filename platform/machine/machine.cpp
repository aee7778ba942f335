/*
 * Builds the machine from its devices, moves its time forward and keeps the one running instance.
 * run_until is the centre: it asks next_event for the earliest event, advances the clock to it,
 * lets dispatch carry it out and takes the interrupts that result; status_polled, pay_owed and
 * halt go through it. The devices and the schedule live in State, which these methods share.
 * machine() and reboot() start the instance and publish its address space and ports through plain
 * pointers.
 */
#include "platform/machine/machine.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/firmware/bios.h"
#include "platform/machine/devices.h"
#include "platform/cpu/interrupts.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/memory/memory_map.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"

namespace pc {

// Members are destroyed from last to first, so the Bios goes before the memory, ports, interrupt
// table and Vga it was given.
struct Machine::State {
  std::unique_ptr<FrontEnd> front_end;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<AddressSpace> memory;
  std::unique_ptr<PortBus> ports;
  std::unique_ptr<FarHeap> heap;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<Pit> pit;
  std::unique_ptr<KeyboardController> keyboard;
  std::unique_ptr<InterruptTable> interrupts;
  std::unique_ptr<Vga> vga;
  std::unique_ptr<Bios> bios;

  // Scheduled actions by (time, order of scheduling).
  std::map<std::pair<PcTime, uint64_t>, std::function<void()>> scheduled;
  // Makes the keys unique as well as ordered: without it, a second action for the same time would
  // not be inserted.
  uint64_t scheduled_count = 0;

  PcTime frames_until = 0;  // frame starts up to here have been handled
  uint64_t frames_shown = 0;
  uint64_t interrupts_taken = 0;
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();
};

// The clock comes first because the timer and keyboard controller are given it, and the BIOS boots
// once the devices exist. The running-machine globals do not point here yet, so code called from
// this constructor must use the references it is given, not machine().
Machine::Machine(std::unique_ptr<FrontEnd> front_end) : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!front_end) throw MachineError("the machine needs a front end");
  s.front_end = std::move(front_end);
  s.clock = s.front_end->make_clock();
  if (!s.clock) throw MachineError("the front end gave the machine no clock");
  clock_ = s.clock.get();

  s.memory = std::make_unique<AddressSpace>();
  s.ports = std::make_unique<PortBus>();
  ports_ = s.ports.get();
  s.heap = std::make_unique<FarHeap>(memory_map::kHeapFirstSegment, memory_map::kHeapEndSegment);

  // An EOI or an unmask may let a held-back request through while IF is set.
  s.pic = std::make_unique<Pic>([this] { on_interrupts_enabled(); });
  s.pic->attach(*s.ports);
  s.pit = std::make_unique<Pit>();
  s.pit->attach(*s.ports, *s.clock);
  s.keyboard = std::make_unique<KeyboardController>(*s.clock, [this] { state_->pic->raise(1); });
  s.keyboard->attach(*s.ports);
  s.interrupts = std::make_unique<InterruptTable>(*s.memory, [this] { on_interrupts_enabled(); });

  s.vga = std::make_unique<Vga>(*this);
  s.vga->attach(*s.ports);
  s.memory->attach_device(s.vga.get());

  s.bios = std::make_unique<Bios>(*s.memory, *s.ports, *s.interrupts, *s.vga, *this);
  s.bios->boot();

  s.front_end->attach(*this);
}

Machine::~Machine() {
  // The front end goes first, while everything it may still look at is there.
  state_->front_end.reset();
  state_->memory->attach_device(nullptr);
}

AddressSpace& Machine::memory() { return *state_->memory; }
FarHeap& Machine::heap() { return *state_->heap; }
Vga& Machine::vga() { return *state_->vga; }
Pic& Machine::pic() { return *state_->pic; }
Pit& Machine::pit() { return *state_->pit; }
KeyboardController& Machine::keyboard() { return *state_->keyboard; }
InterruptTable& Machine::interrupts() { return *state_->interrupts; }
Bios& Machine::bios() { return *state_->bios; }
Clock& Machine::clock() { return *state_->clock; }
FrontEnd& Machine::front_end() { return *state_->front_end; }
uint64_t Machine::frames_shown() const { return state_->frames_shown; }
uint64_t Machine::interrupts_taken() const { return state_->interrupts_taken; }

PcTime Machine::now() { return clock_->now(); }

void Machine::schedule(PcTime when, std::function<void()> action) {
  State& s = *state_;
  s.scheduled.emplace(std::make_pair(when, s.scheduled_count++), std::move(action));
}

// Inline: every poll of the program that waits asks it.
inline Machine::Event Machine::next_event(PcTime& when) {
  State& s = *state_;
  // At equal times: timer, keyboard, display, then scheduled actions.
  Event event = Event::TimerTick;
  // A timer tick is the first candidate, and the strict comparisons below leave a tie with the one
  // found earlier. With a tick and a key repeat at 100 and an action at 90, the key does not
  // displace the tick, but the action does, and when becomes 90.
  when = s.pit->next_tick();
  if (auto repeat = s.keyboard->next_event(); repeat && *repeat < when) {
    event = Event::KeyRepeat;
    when = *repeat;
  }
  PcTime frame = s.vga->next_frame_start(s.frames_until);
  // A start no later than frames_until counts as none, so a frame already handled is not shown
  // again.
  if (frame > s.frames_until && frame < when) {
    event = Event::FrameStart;
    when = frame;
  }
  if (!s.scheduled.empty() && s.scheduled.begin()->first.first < when) {
    event = Event::Scheduled;
    when = s.scheduled.begin()->first.first;
  }
  return event;
}

void Machine::dispatch(Event event, PcTime when) {
  State& s = *state_;
  switch (event) {
    case Event::TimerTick:
      s.pit->take_tick();
      s.pic->raise(0);
      break;
    case Event::KeyRepeat:
      s.keyboard->take_event();
      break;
    case Event::FrameStart:
      // Moved on before present is called, so next_event no longer offers this frame even if time
      // passes in there.
      s.frames_until = when;
      if (s.front_end->looks_at_frames() ? s.vga->compose_frame(when, *s.frame) : s.vga->shows_frame(when)) {
        ++s.frames_shown;
        s.front_end->present(*s.frame, s.frames_shown, when);
      }
      break;
    case Event::Scheduled: {
      auto first = s.scheduled.begin();
      std::function<void()> action = std::move(first->second);
      s.scheduled.erase(first);  // taken off first: the action may schedule more, or pass time
      action();
      break;
    }
    case Event::None:
      break;
  }
}

void Machine::pay_owed() {
  const PcTime t = state_->clock->now() + owed_;
  owed_ = 0;
  run_until(t);
}

void Machine::status_polled(PcTime next_change) { run_until(next_change); }

void Machine::run_until(PcTime t) {
  State& s = *state_;
  Clock& clock = *clock_;
  // The call time counted so far passes first.
  if (owed_ > 0) {
    // Owed time runs within the wait and is not added to it: at 1000 with 10 owed, a wait until
    // 1004 becomes 1010, while one until 1050 stays.
    t = std::max(t, clock.now() + owed_);
    owed_ = 0;
  }
  // Everything due by t, or by now if the real clock has already passed t.
  PcTime limit = std::max(t, clock.now());
  // limit stays fixed during the loop, but the next event is looked up afresh each round, since
  // actions and interrupt handlers can schedule more or let time pass themselves.
  for (;;) {
    PcTime when = 0;
    Event event = next_event(when);
    if (event == Event::None || when > limit) break;
    if (when > clock.now()) clock.advance_to(when);
    dispatch(event, when);
    take_interrupts();
  }
  if (t > clock.now()) clock.advance_to(t);
  s.front_end->service(clock.now());
  // Asked at every point where time passes; mostly nothing is pending.
  if (s.pic->pending()) take_interrupts();
}

void Machine::take_interrupts() {
  State& s = *state_;
  // Both conditions are asked again after each handler, which may have changed IF or the PIC.
  while (s.interrupts->interrupts_enabled() && s.pic->pending()) {
    uint8_t vector = s.pic->acknowledge();
    ++s.interrupts_taken;
    Regs regs;
    s.interrupts->call_vector(vector, regs, /*dispatching=*/true);
  }
}

void Machine::on_interrupts_enabled() {
  // The PIC is built before the interrupt table, so its callback has to allow for there being no
  // table yet.
  if (state_->interrupts && state_->interrupts->interrupts_enabled()) take_interrupts();
}

void Machine::halt() {
  State& s = *state_;
  uint64_t before = s.interrupts_taken;
  // A request that can already be delivered ends the halt here, without waiting for an event.
  take_interrupts();
  while (s.interrupts_taken == before) {
    if (!s.interrupts->interrupts_enabled())
      throw MachineError("hlt with interrupts disabled: the PC would stop there for good");
    if (!s.pic->could_deliver(0) && !s.pic->could_deliver(1))
      throw MachineError("hlt with the timer and keyboard interrupts masked or in service: the PC would stop there "
                         "for good");
    PcTime when = 0;
    if (next_event(when) == Event::None) throw MachineError("hlt with nothing left to happen");
    // Goes one event at a time, so the halt ends at the first interrupt. With a frame at 70 and a
    // tick at 100, the first round runs to 70 and takes none, and the second runs to 100.
    run_until(when);
  }
}

// ---- The running machine ----

namespace {
PortBus* g_running_ports = nullptr;

// The running machine, with its address space and port bus in plain globals
// for the program's loads, stores and port accesses; they are null while no
// machine runs (before the first boot, during a reboot, after exit).
struct RunningMachine {
  std::unique_ptr<Machine> machine;

  void start(std::unique_ptr<FrontEnd> front_end) {
    // The old machine is gone before the new one is built, and the globals are set only after its
    // constructor returns; if that throws, they stay null.
    stop();
    machine = std::make_unique<Machine>(std::move(front_end));
    machine->memory().set_running(true);
    detail::running_memory = &machine->memory();
    g_running_ports = &machine->ports();
    detail::running_machine = machine.get();
  }
  void stop() {
    if (!machine) return;
    detail::running_memory = nullptr;
    g_running_ports = nullptr;
    detail::running_machine = nullptr;
    machine->memory().set_running(false);
    machine.reset();
  }
  ~RunningMachine() { stop(); }
};

RunningMachine& running() {
  static RunningMachine running;
  return running;
}
bool g_booting = false;

// Until the Machine constructor returns, the stored pointer is null, so a call of machine() from
// within a boot would start a second one; the flag stops the program instead. The destructor
// clears it even when booting throws.
struct Booting {
  Booting() {
    if (g_booting) {
      std::fputs("unchained: the machine was used while it was still booting\n", stderr);
      std::abort();
    }
    g_booting = true;
  }
  ~Booting() { g_booting = false; }
};
}  // namespace

Machine& machine() {
  RunningMachine& r = running();
  if (!r.machine) {
    Booting booting;
    r.start(make_front_end());
  }
  return *r.machine;
}

// A null front end makes the constructor throw after the old machine has been stopped; the next
// call of machine() then boots one with make_front_end().
Machine& reboot(std::unique_ptr<FrontEnd> front_end) {
  RunningMachine& r = running();
  Booting booting;
  r.start(std::move(front_end));
  return *r.machine;
}

AddressSpace& memory() { return detail::running_memory ? *detail::running_memory : machine().memory(); }
PortBus& ports() { return g_running_ports ? *g_running_ports : machine().ports(); }
FarHeap& far_heap() { return machine().heap(); }

}  // namespace pc
