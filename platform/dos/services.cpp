// Interrupt vectors, the interrupt flag and software interrupts as the
// program sees them.
#include "platform/dos.h"
#include "platform/cpu/interrupts.h"
#include "platform/machine/machine.h"

namespace pc {

// Calls the address held in this object, not the table's current entry, so a vector saved before
// set_vect still reaches the earlier handler.
void InterruptVector::operator()() const { machine().interrupts().call(addr_); }

InterruptVector get_vect(uint8_t vector) { return InterruptVector(machine().interrupts().vector(vector)); }

void set_vect(uint8_t vector, InterruptHandler handler) {
  InterruptTable& table = machine().interrupts();
  // The table stores far addresses, so the host function pointer is first exchanged for one;
  // get_vect can then return it like a BIOS routine's address.
  table.set_vector(vector, table.handler_address(handler));
}

void set_vect(uint8_t vector, InterruptVector saved) { machine().interrupts().set_vector(vector, saved.addr()); }

InterruptVector handler_address(InterruptHandler handler) {
  return InterruptVector(machine().interrupts().handler_address(handler));
}

void disable() { machine().interrupts().disable(); }
void enable() { machine().interrupts().enable(); }
bool interrupts_enabled() { return machine().interrupts().interrupts_enabled(); }

void int86(uint8_t vector, Regs& regs) {
  // The call's time is counted before the vector is followed.
  InterruptTable& table = counted_call().interrupts();
  table.call_vector(vector, regs);
}

void halt() { machine().halt(); }

}  // namespace pc
