#pragma once
// The PC's BIOS and the few DOS services a program of this kind uses.
//
// At boot the BIOS writes its ROM (the 8 x 8 font at F000:FA6E, interrupt
// vector 43h pointing at it), its data area at 0040:0000 and every interrupt
// vector: its own routines where it has one, a bare return elsewhere. Its
// routines are C++ functions known by addresses in ROM from F000:E000 upward.
//
// Key words of the keyboard buffer are scan code << 8 | ASCII, US layout. The
// grey cursor keys (E0-prefixed) keep E0h in the low byte, as enhanced BIOSes
// store them: interrupt 16h functions 10h and 11h return them so, functions 0
// and 1 turn that E0h into 00h, so a grey key reads like its keypad twin.
// Alt + keypad digit entry and the Pause key's halt are not modelled (Pause is
// taken from the stream and ignored).

#include <cstdint>
#include <cstdio>

#include "platform/cpu/registers.h"
#include "platform/memory/far_addr.h"
#include "platform/time/clock.h"

namespace pc {

class AddressSpace;
class InterruptTable;
class PortBus;
class Vga;

// What the BIOS needs of the machine it runs in, beyond its chips: the PC's
// time, and letting time pass while a service waits.
class BiosHost {
 public:
  virtual ~BiosHost() = default;
  virtual PcTime now() = 0;
  // Time passes until t; timer ticks, keys and interrupts on the way are taken.
  virtual void run_until(PcTime t) = 0;
  // hlt: time passes until an interrupt has been taken.
  virtual void halt() = 0;
};

class Bios {
 public:
  // Addresses of the BIOS's routines, segment F000.
  static constexpr uint16_t kDefaultReturn = 0xE000;  // a bare iret
  static constexpr uint16_t kTimerIrq = 0xE010;        // int 08h
  static constexpr uint16_t kKeyboardIrq = 0xE020;     // int 09h
  static constexpr uint16_t kUnexpectedIrq = 0xE030;   // int 0Ah-0Fh: IRQ 2-7
  static constexpr uint16_t kVideo = 0xE040;           // int 10h
  static constexpr uint16_t kEquipment = 0xE050;       // int 11h
  static constexpr uint16_t kMemorySize = 0xE060;      // int 12h
  static constexpr uint16_t kSystem = 0xE070;          // int 15h
  static constexpr uint16_t kKeyboard = 0xE080;        // int 16h
  static constexpr uint16_t kTimeOfDay = 0xE090;       // int 1Ah
  static constexpr uint16_t kCtrlBreak = 0xE0A0;       // int 1Bh: a bare iret
  static constexpr uint16_t kUserTick = 0xE0B0;        // int 1Ch: a bare iret
  static constexpr uint16_t kDos = 0xE0C0;             // int 21h

  static constexpr uint32_t kTicksPerDay = 0x1800B0;
  static constexpr size_t kKeyboardBufferKeys = 15;

  Bios(AddressSpace& memory, PortBus& ports, InterruptTable& interrupts, Vga& vga, BiosHost& host);
  // Power-on: ROM, data area, vectors, video mode 03h.
  void boot();

  // The routines, as interrupts call them.
  void timer_irq(Regs& regs);
  void keyboard_irq(Regs& regs);
  void unexpected_irq(Regs& regs);
  void video(Regs& regs);
  void system(Regs& regs);
  void keyboard(Regs& regs);
  void time_of_day(Regs& regs);
  void dos(Regs& regs);

  // One byte from the keyboard, as the interrupt 9 routine handles it.
  void keyboard_byte(uint8_t code);
  // Puts a key word into the type-ahead buffer; false when it is full.
  bool push_key(uint16_t word);

 private:
  uint8_t bda8(uint16_t offset);
  void set_bda8(uint16_t offset, uint8_t value);
  uint16_t bda16(uint16_t offset);
  void set_bda16(uint16_t offset, uint16_t value);
  uint32_t bda32(uint16_t offset);
  void set_bda32(uint16_t offset, uint32_t value);

  void set_mode(uint8_t mode);
  void set_refresh(bool on);
  void wait_microseconds(uint32_t microseconds);
  // The buffer's head and tail, put back to an empty buffer if a program left
  // them pointing outside it.
  void buffer_pointers(uint16_t& head, uint16_t& tail);
  bool take_key(uint16_t& word, bool remove);
  uint16_t translate(uint8_t scan, bool extended);
  void delete_file(Regs& regs);
  void write_handle(Regs& regs);
  static void write_out(std::FILE* stream, const uint8_t* bytes, size_t count);

  AddressSpace& memory_;
  PortBus& ports_;
  InterruptTable& interrupts_;
  Vga& vga_;
  BiosHost& host_;
};

}  // namespace pc
