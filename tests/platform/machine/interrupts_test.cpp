// Interrupt delivery, the 8259's mask and in-service state, the BIOS timer
// tick and its chaining to vector 1Ch, and the interrupt flag.
#include <gtest/gtest.h>

#include <vector>

#include "platform/firmware/bios.h"
#include "platform/dos.h"
#include "platform/cpu/interrupts.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine/machine.h"
#include "platform/memory/memory_map.h"
#include "platform/chips/pic.h"
#include "platform/chips/port_bus.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

using namespace memory_map;
using testing::boot_headless;
using testing::run_for;

uint32_t bios_ticks() {
  return peek_word(kBiosDataSegment, kBdaTimerTicks) | (uint32_t{peek_word(kBiosDataSegment, kBdaTimerTicks + 2)} << 16);
}

// What the handlers below saw.
struct Seen {
  int calls = 0;
  int depth = 0, max_depth = 0;
  bool if_inside = true;
  uint8_t isr_inside = 0;
  uint32_t ticks_inside = 0;
  std::vector<int> order;
  InterruptVector saved;
};
Seen seen;

uint8_t read_isr() {
  out_byte(0x20, 0x0B);  // OCW3: read ISR
  uint8_t isr = in_byte(0x20);
  out_byte(0x20, 0x0A);  // back to IRR
  return isr;
}

void tick_hook_chaining() {
  ++seen.calls;
  seen.if_inside = interrupts_enabled();
  seen.isr_inside = read_isr();
  seen.ticks_inside = bios_ticks();
  seen.order.push_back(1);
  seen.saved();  // the previous vector 1Ch, called as an interrupt would
  seen.order.push_back(2);
}

void timer_without_eoi() { ++seen.calls; }

void keyboard_without_read() {
  seen.order.push_back(9);
  in_byte(0x60);
  out_byte(0x20, 0x20);
}

void timer_recording() {
  seen.order.push_back(8);
  out_byte(0x20, 0x20);
}

void slow_tick_hook() {
  ++seen.calls;
  seen.max_depth = std::max(seen.max_depth, ++seen.depth);
  // Waits two vertical retraces inside the handler, as palette cycling does.
  for (int frame = 0; frame < 2; ++frame) {
    while (in_byte(0x3DA) & 0x08) {}
    while (!(in_byte(0x3DA) & 0x08)) {}
  }
  --seen.depth;
  seen.saved();
}

class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_headless();
    seen = Seen{};
  }
};

TEST_F(Interrupts, TimerTicks1092TimesInAMinuteOfPcTime) {
  run_for(60 * kSecond);
  EXPECT_NEAR(bios_ticks(), 1092u, 1u);
  EXPECT_EQ(machine().interrupts_taken(), bios_ticks());
}

TEST_F(Interrupts, TickNComesAtExactlyNTimes65536Over1193182Seconds) {
  // 0.549254 s is tick 10's moment (10 * 65536 / 1193182 = 0.5492540...).
  machine().run_until(549254000);
  EXPECT_EQ(bios_ticks(), 9u);
  machine().run_until(549254100);
  EXPECT_EQ(bios_ticks(), 10u);
}

TEST_F(Interrupts, TickCountRollsOverAtMidnight) {
  poke_word(kBiosDataSegment, kBdaTimerTicks, 0x00AF);
  poke_word(kBiosDataSegment, kBdaTimerTicks + 2, 0x0018);
  run_for(60 * kMillisecond);  // one tick
  EXPECT_EQ(bios_ticks(), 0u);
  EXPECT_EQ(peek_byte(kBiosDataSegment, kBdaTimerOverflow), 1);
}

TEST_F(Interrupts, UserTickHookRunsAfterTheCountWithIfClearAndBeforeTheEoi) {
  seen.saved = get_vect(0x1C);
  set_vect(0x1C, tick_hook_chaining);
  run_for(60 * kMillisecond);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.ticks_inside, 1u);       // the BIOS counted first
  EXPECT_FALSE(seen.if_inside);           // IF cleared on entry
  EXPECT_EQ(seen.isr_inside & 0x01, 1);   // IRQ 0 still in service: EOI comes after
  EXPECT_EQ(seen.order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(interrupts_enabled());      // restored on return
  EXPECT_EQ(read_isr(), 0);
  run_for(kSecond);
  EXPECT_EQ(static_cast<uint32_t>(seen.calls), bios_ticks());
}

TEST_F(Interrupts, MaskedIrqWaitsAndIsTakenWhenUnmasked) {
  out_byte(0x21, 0x01);
  run_for(kSecond);
  EXPECT_EQ(bios_ticks(), 0u);
  out_byte(0x21, 0x00);  // the latched request goes through at once
  EXPECT_EQ(bios_ticks(), 1u);
}

TEST_F(Interrupts, IrqStaysInServiceUntilEoiAndHoldsBackLowerOnes) {
  set_vect(0x08, timer_without_eoi);
  run_for(kSecond);
  EXPECT_EQ(seen.calls, 1);  // later ticks held back while IRQ 0 is in service
  // IRQ 1 has a lower priority: held back as well.
  InterruptVector bios_keyboard = get_vect(0x09);
  set_vect(0x09, keyboard_without_read);
  machine().keyboard().key_event(Key::A, true);
  run_for(10 * kMillisecond);
  EXPECT_TRUE(seen.order.empty());
  set_vect(0x08, timer_recording);
  out_byte(0x20, 0x20);  // EOI from the program: the held-back requests follow, IRQ 0 first
  EXPECT_EQ(seen.order, (std::vector<int>{8, 9}));
  set_vect(0x09, bios_keyboard);
}

TEST_F(Interrupts, DisabledInterruptsAreTakenAtEnable) {
  disable();
  run_for(kSecond);
  EXPECT_EQ(bios_ticks(), 0u);
  enable();
  EXPECT_EQ(bios_ticks(), 1u);  // one latched request; the others were lost, as on the PC
}

TEST_F(Interrupts, HandlerThatWaitsForRetraceDoesNotNest) {
  seen.saved = get_vect(0x1C);
  set_vect(0x1C, slow_tick_hook);
  PcTime start = machine().now();
  run_for(kSecond);
  EXPECT_EQ(seen.max_depth, 1);
  EXPECT_GE(seen.calls, 10);
  EXPECT_GE(machine().now() - start, kSecond);
  // Each rotation takes two frames (~28.5 ms) of the ~55 ms between ticks, so none is lost.
  EXPECT_NEAR(bios_ticks(), 18u, 1u);
  EXPECT_EQ(read_isr(), 0);
}

TEST_F(Interrupts, VectorRoundTripThroughDosAndDosH) {
  InterruptVector before = get_vect(0x60);
  set_vect(0x60, timer_recording);
  EXPECT_EQ(get_vect(0x60), handler_address(timer_recording));
  EXPECT_EQ(get_vect(0x60).addr().segment, kCodeSegment);
  EXPECT_NE(handler_address(timer_recording), handler_address(timer_without_eoi));

  Regs get;
  get.set_ah(0x35);
  get.set_al(0x60);
  int86(0x21, get);
  EXPECT_EQ((FarAddr{get.es, get.bx}), handler_address(timer_recording).addr());

  Regs put;
  put.set_ah(0x25);
  put.set_al(0x60);
  put.ds = before.addr().segment;
  put.dx = before.addr().offset;
  int86(0x21, put);
  EXPECT_EQ(get_vect(0x60), before);
  set_vect(0x61, before);
  EXPECT_EQ(get_vect(0x61), before);
}

TEST_F(Interrupts, SavedVectorCallsAProgramHandlerOrABiosRoutine) {
  set_vect(0x60, timer_without_eoi);
  get_vect(0x60)();
  EXPECT_EQ(seen.calls, 1);
  Regs regs;
  int86(0x60, regs);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_NO_THROW(get_vect(0x1C)());  // the BIOS's bare return
  EXPECT_TRUE(interrupts_enabled());
}

TEST_F(Interrupts, CallOfAnAddressThatIsNoRoutineIsAnError) {
  const FarAddr bogus[] = {{0x0000, 0x0000}, {kCodeSegment, 0x7FF0}, {kCodeSegment, 0x0003}, {kRomSegment, 0xE001},
                           {0x1234, 0x5678}};
  for (FarAddr a : bogus) {
    EXPECT_THROW(InterruptVector{a}(), InterruptError) << a.segment << ":" << a.offset;
    EXPECT_TRUE(interrupts_enabled());
  }
  poke_word(0, 0x62 * 4, 0x1234);  // a vector corrupted by a stray store
  Regs regs;
  EXPECT_THROW(int86(0x62, regs), InterruptError);
}

void calls_itself() { get_vect(0x63)(); }

TEST_F(Interrupts, HandlerChainingToItselfIsAnErrorNotAStackOverflow) {
  set_vect(0x63, calls_itself);
  EXPECT_THROW(get_vect(0x63)(), InterruptError);
  EXPECT_TRUE(interrupts_enabled());
  EXPECT_EQ(machine().interrupts().nesting(), 0);
}

TEST_F(Interrupts, HaltWaitsForTheNextInterrupt) {
  halt();
  EXPECT_EQ(bios_ticks(), 1u);
  EXPECT_GE(machine().now(), 54 * kMillisecond);
}

TEST_F(Interrupts, HaltThatCouldNeverEndIsReported) {
  disable();
  EXPECT_THROW(halt(), MachineError);
  enable();
  out_byte(0x21, 0x03);
  EXPECT_THROW(halt(), MachineError);
  out_byte(0x21, 0x00);
}

TEST_F(Interrupts, ReprogrammedTimerTicksFaster) {
  out_byte(0x43, 0x36);  // channel 0, low then high, square wave
  out_byte(0x40, 0x00);
  out_byte(0x40, 0x80);  // divisor 32768: twice the BIOS rate
  run_for(kSecond);
  EXPECT_NEAR(bios_ticks(), 36u, 1u);
}

TEST_F(Interrupts, PicInitialisationSetsTheVectorBase) {
  set_vect(0x50, timer_recording);
  out_byte(0x20, 0x11);  // ICW1: edge, cascade, ICW4 follows
  out_byte(0x21, 0x50);  // ICW2: IRQ 0 at vector 50h
  out_byte(0x21, 0x04);  // ICW3
  out_byte(0x21, 0x01);  // ICW4: 8086 mode
  out_byte(0x21, 0xFE);  // only the timer
  run_for(60 * kMillisecond);
  EXPECT_EQ(seen.order, (std::vector<int>{8}));
  EXPECT_EQ(bios_ticks(), 0u);
}

}  // namespace
}  // namespace pc
