#pragma once
// The running machine's devices, for the platform's own code and its tests.
// The engine uses dos.h instead.

namespace pc {

class AddressSpace;
class PortBus;
class FarHeap;

AddressSpace& memory();
PortBus& ports();
FarHeap& far_heap();

}  // namespace pc
