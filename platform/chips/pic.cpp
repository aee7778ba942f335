#include "platform/chips/pic.h"

namespace pc {
namespace {
int lowest_bit(uint8_t bits) {
  for (int i = 0; i < 8; ++i)
    if (bits & (1u << i)) return i;
  return 8;
}
}  // namespace

Pic::Pic(std::function<void()> changed) : changed_(std::move(changed)) {}

void Pic::attach(PortBus& bus) {
  const auto reader = [](void* pic, uint16_t port) { return static_cast<Pic*>(pic)->read(port); };
  const auto writer = [](void* pic, uint16_t port, uint8_t value) { static_cast<Pic*>(pic)->write(port, value); };
  bus.claim(kCommandPort, this, reader, writer);
  bus.claim(kDataPort, this, reader, writer);
}

void Pic::raise(int irq) {
  if (irq < 0 || irq > 7) return;
  // The machine takes new requests at its own delivery points.
  regs_.irr = static_cast<uint8_t>(regs_.irr | (1u << irq));
}

int Pic::highest_in_service() const { return lowest_bit(regs_.isr); }

bool Pic::could_deliver(int irq) const {
  if (irq < 0 || irq > 7 || (regs_.imr & (1u << irq))) return false;
  return irq < highest_in_service();
}

std::optional<int> Pic::pending_request() const {
  int irq = lowest_bit(static_cast<uint8_t>(regs_.irr & ~regs_.imr));
  if (irq == 8 || irq >= highest_in_service()) return std::nullopt;
  return irq;
}

uint8_t Pic::acknowledge() {
  auto irq = pending();
  // With nothing pending the 8259 answers IRQ 7, the spurious interrupt.
  int n = irq ? *irq : 7;
  if (irq) {
    regs_.irr = static_cast<uint8_t>(regs_.irr & ~(1u << n));
    if (!regs_.auto_eoi) regs_.isr = static_cast<uint8_t>(regs_.isr | (1u << n));
  }
  return static_cast<uint8_t>((regs_.vector_base & 0xF8) | n);
}

uint8_t Pic::read(uint16_t port) {
  if (port == kDataPort) return regs_.imr;
  return regs_.read_isr ? regs_.isr : regs_.irr;
}

void Pic::write(uint16_t port, uint8_t value) {
  if (port == kCommandPort) {
    if (value & 0x10) {  // ICW1: start of initialisation; clears the mask and service state
      regs_.init_step = 2;
      regs_.expect_icw3 = !(value & 0x02);
      regs_.expect_icw4 = value & 0x01;
      regs_.imr = 0;
      regs_.isr = 0;
      regs_.read_isr = false;
      regs_.auto_eoi = false;
      return;
    }
    if ((value & 0x18) == 0x00) {  // OCW2
      end_of_interrupt(value);
      return;
    }
    if ((value & 0x18) == 0x08) {  // OCW3: register read select
      if (value & 0x02) regs_.read_isr = value & 0x01;
    }
    return;
  }
  switch (regs_.init_step) {
    case 2:
      regs_.vector_base = static_cast<uint8_t>(value & 0xF8);
      regs_.init_step = regs_.expect_icw3 ? 3 : regs_.expect_icw4 ? 4 : 0;
      return;
    case 3:
      regs_.init_step = regs_.expect_icw4 ? 4 : 0;
      return;
    case 4:
      regs_.auto_eoi = value & 0x02;
      regs_.init_step = 0;
      return;
    default:
      break;
  }
  regs_.imr = value;  // OCW1
  if (changed_) changed_();
}

void Pic::end_of_interrupt(uint8_t ocw2) {
  uint8_t command = static_cast<uint8_t>(ocw2 >> 5);  // R, SL, EOI
  int irq = 8;
  switch (command) {
    case 0b001:  // non-specific EOI: the highest priority request in service
    case 0b101:  // rotate on non-specific EOI (priority rotation not modelled)
      irq = highest_in_service();
      break;
    case 0b011:  // specific EOI
    case 0b111:  // rotate on specific EOI
      irq = ocw2 & 0x07;
      break;
    default:  // priority commands without an EOI
      return;
  }
  if (irq == 8) return;
  regs_.isr = static_cast<uint8_t>(regs_.isr & ~(1u << irq));
  if (changed_) changed_();
}

}  // namespace pc
