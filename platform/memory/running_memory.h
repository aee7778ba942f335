#pragma once
// Where the running machine's memory lies, for the program's own loads and
// stores (platform/dos/far_ptr.h), which reach conventional memory and the
// planar device's fast path without a call: the slot in which the device
// publishes its fast path while its machine runs.

#include <cstdint>

#include "platform/planar/fast_path.h"
#include "platform/planar/planes.h"

namespace pc {

class AddressSpace;

// Conventional memory, all plain RAM, ends where the device area begins.
inline constexpr uint32_t kConventionalMemoryEnd = 0xA0000;

namespace detail {
// The running machine's address space; null while no machine runs. Kept by
// the machine (machine(), reboot()).
inline AddressSpace* running_memory = nullptr;
// Its RAM, for the program's loads and stores below kConventionalMemoryEnd;
// null while no machine runs.
inline uint8_t* running_ram = nullptr;
// Its device's fast path, where the device keeps it; all Device kinds while
// no machine runs.
inline PlanarFastPath running_fast_path{};
// Its planar device's memory, where the device keeps it while it runs (the
// memory of running_fast_path whenever that has kinds other than Device).
alignas(64) inline PlanarMemory running_planes{};
}  // namespace detail

}  // namespace pc
