#pragma once
// The running machine's devices, for the platform's own code and its tests.
// The engine uses dos.h instead.

#include "platform/memory/address_space.h"

namespace pc {

class PortBus;
class FarHeap;

AddressSpace& memory();
PortBus& ports();
FarHeap& far_heap();

}  // namespace pc
