#pragma once
// The 8259A programmable interrupt controller (the PC's master, IRQ 0-7).
//
// Edge-triggered requests latch in IRR; the mask (IMR, port 21h) holds them
// back; an acknowledged request moves to ISR and stays in service until an
// end-of-interrupt command on port 20h. Fully nested priority: IRQ 0 is the
// highest, and a request is delivered only when no request of the same or a
// higher priority is in service.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/chips/port_bus.h"

namespace pc {

struct PicRegisters {
  uint8_t irr = 0x00;          // interrupt request register: bit n = IRQ n requested
  uint8_t isr = 0x00;          // in-service register: bit n = IRQ n being handled
  uint8_t imr = 0x00;          // interrupt mask register (OCW1): bit n = IRQ n masked
  uint8_t vector_base = 0x08;  // ICW2: vector of IRQ 0 (bits 7-3)
  bool read_isr = false;       // OCW3 bits 1-0 = 11: port 20h reads ISR, 10: reads IRR
  bool auto_eoi = false;       // ICW4 bit 1: acknowledge ends the interrupt at once
  // Initialisation sequence: ICW1 (port 20h, bit 4 set) then ICW2, ICW3 (when
  // ICW1 bit 1 is clear: cascaded) and ICW4 (when ICW1 bit 0 is set) on port 21h.
  uint8_t init_step = 0;       // 0: not initialising; 2, 3, 4: the ICW expected next
  bool expect_icw3 = false;
  bool expect_icw4 = false;
};

class Pic {
 public:
  static constexpr uint16_t kCommandPort = 0x20;
  static constexpr uint16_t kDataPort = 0x21;
  static constexpr uint8_t kNonSpecificEoi = 0x20;

  // changed is called when a port write may have let a held-back request
  // through (EOI, unmask), so the machine can take it when the CPU allows.
  explicit Pic(std::function<void()> changed = nullptr);
  void attach(PortBus& bus);

  void raise(int irq);
  // The IRQ that would be delivered now, if any.
  std::optional<int> pending() const {
    // The machine asks at every poll of the program; mostly nothing is requested.
    if ((regs_.irr & ~regs_.imr) == 0) return std::nullopt;
    return pending_request();
  }
  // Whether IRQ irq could be delivered once requested, given mask and ISR.
  bool could_deliver(int irq) const;
  // The CPU's interrupt acknowledge: moves the pending request into service
  // and returns its vector.
  uint8_t acknowledge();

  uint8_t read(uint16_t port);
  void write(uint16_t port, uint8_t value);

  const PicRegisters& registers() const { return regs_; }

 private:
  void end_of_interrupt(uint8_t ocw2);
  int highest_in_service() const;  // 8 when none
  std::optional<int> pending_request() const;

  PicRegisters regs_;
  std::function<void()> changed_;
};

}  // namespace pc
