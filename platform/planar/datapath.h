#pragma once
// The graphics controller's datapath between the CPU and the planes, as one
// set of functions on cells: the write modes through rotate, set/reset, the
// logical function and the bit mask against the latches; the planes a write
// reaches; the colour compare of read mode 1. The graphics controller, the
// bus's fast path and the VGA's bulk copies all store through these.

#include <cstdint>

#include "platform/planar/planes.h"

namespace pc {

// The logical function (data rotate register bits 3-4) as three masks:
// ((data & (latches | keep)) | (latches & or)) ^ (latches & xor) is replace,
// AND, OR or XOR of the data with the latches, without a branch.
struct LogicalFunction {
  uint32_t keep = 0xFFFFFFFFu;  // 0 for AND
  uint32_t or_latches = 0;      // all ones for OR
  uint32_t xor_latches = 0;     // all ones for XOR
  friend constexpr bool operator==(const LogicalFunction&, const LogicalFunction&) = default;
};

// Function 0 replace, 1 AND, 2 OR, 3 XOR.
constexpr LogicalFunction logical_function(uint8_t function) {
  return LogicalFunction{function == 1 ? 0u : 0xFFFFFFFFu, function == 2 ? 0xFFFFFFFFu : 0u,
                         function == 3 ? 0xFFFFFFFFu : 0u};
}

constexpr uint32_t apply_function(LogicalFunction f, uint32_t data, uint32_t latches) {
  return ((data & (latches | f.keep)) | (latches & f.or_latches)) ^ (latches & f.xor_latches);
}

// The bits of mask from data, the rest from the latches.
constexpr uint32_t through_bit_mask(uint32_t data, uint32_t latches, uint32_t mask) {
  return (data & mask) | (latches & ~mask);
}

// A cell after a write of data into the planes of `planes` (0xFF in plane p
// when it takes the write: the map mask, narrowed by chain-4 or odd/even).
constexpr uint32_t store_planes(uint32_t cell, uint32_t data, uint32_t planes) {
  return (cell & ~planes) | (data & planes);
}

constexpr uint8_t rotate_right(uint8_t value, uint8_t count) {
  return static_cast<uint8_t>((value >> (count & 7)) | (value << ((8 - count) & 7)));
}

// Read mode 1: bit i set where pixel i of the cell has the compare colour in
// every plane that takes part.
constexpr uint8_t compare_colour(uint32_t cell, uint32_t compare_value, uint32_t compare_planes) {
  uint32_t differs = (cell ^ compare_value) & compare_planes;
  differs |= differs >> 16;
  differs |= differs >> 8;
  return static_cast<uint8_t>(~differs);
}

// The datapath as the graphics controller's registers set it, each value
// that is per plane spread over the four planes.
struct Datapath {
  uint8_t write_mode = 0;
  uint8_t rotate = 0;              // write modes 0 and 3: the CPU byte rotated right by this
  uint32_t cpu_planes = 0xFFFFFFFFu;  // write mode 0: planes whose data is the CPU byte, the rest set/reset
  uint32_t set_reset = 0;
  LogicalFunction function;
  uint32_t bit_mask = 0xFFFFFFFFu;
  uint32_t compare_value = 0;      // read mode 1: the colour, and the planes that take part
  uint32_t compare_planes = 0xFFFFFFFFu;
};

// What a write of value in write mode 0 stores in each plane, given the latches.
constexpr uint32_t write_mode_0_data(const Datapath& d, uint8_t value, uint32_t latches) {
  const uint32_t data = (spread(rotate_right(value, d.rotate)) & d.cpu_planes) | (d.set_reset & ~d.cpu_planes);
  return through_bit_mask(apply_function(d.function, data, latches), latches, d.bit_mask);
}

// What a write of value stores in each plane before the planes are chosen,
// in any write mode, given the latches.
constexpr uint32_t write_data(const Datapath& d, uint8_t value, uint32_t latches) {
  uint32_t data;
  uint32_t mask = d.bit_mask;
  switch (d.write_mode) {
    case 0: return write_mode_0_data(d, value, latches);
    case 1: return latches;  // the latches are stored as they are
    case 2: data = expand_planes(value); break;  // bit p of the CPU byte fills plane p; no rotation
    default:
      // The rotated CPU byte narrows the bit mask; the colour is set/reset.
      data = d.set_reset;
      mask &= spread(rotate_right(value, d.rotate));
      break;
  }
  return through_bit_mask(apply_function(d.function, data, latches), latches, mask);
}

}  // namespace pc
