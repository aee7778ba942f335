#pragma once
// The VGA sequencer (ports 3C4 index, 3C5 data): reset, clocking, the map mask
// that gates CPU writes per plane, and the memory mode that decides how CPU
// addresses reach the planes (chain-4, odd/even).

#include <cstdint>

#include "platform/planar/planes.h"

namespace pc {

struct SequencerRegisters {
  uint8_t index = 0;
  uint8_t reset = 0x03;          // 00h: bit 0 asynchronous reset (0 = reset), bit 1 synchronous reset
  uint8_t clocking_mode = 0x01;  // 01h: bit 0 8-dot characters, bit 2 shift load, bit 3 dot clock / 2,
                                 //      bit 4 shift 4, bit 5 screen off
  uint8_t map_mask = 0x0F;       // 02h: bits 0-3 enable CPU writes to planes 0-3
  uint8_t char_map_select = 0;   // 03h: text-mode font banks
  uint8_t memory_mode = 0x0E;    // 04h: bit 1 extended memory, bit 2 odd/even disable, bit 3 chain-4
};

class Sequencer {
 public:
  static constexpr uint8_t kRegisterCount = 5;

  const SequencerRegisters& registers() const { return regs_; }

  uint8_t read_index() const { return regs_.index; }
  void write_index(uint8_t value) { regs_.index = value; }
  uint8_t read_data() const;
  void write_data(uint8_t value) { write_register(regs_.index, value); }
  // Inline for the map mask, which a planar blitter writes every column.
  void write_register(uint8_t index, uint8_t value) {
    if (index != 2) return write_other_register(index, value);
    regs_.map_mask = value & 0x0F;  // one bit per plane; the upper bits are not wired
    plane_write_mask_ = expand_planes(regs_.map_mask);  // all a map-mask write changes
  }

  // Derived state, recomputed whenever the registers behind it are written.
  bool chain4() const { return chain4_; }
  bool odd_even() const { return odd_even_; }
  bool screen_off() const { return (regs_.clocking_mode & 0x20) != 0; }
  bool eight_dot_characters() const { return (regs_.clocking_mode & 0x01) != 0; }
  bool half_dot_clock() const { return (regs_.clocking_mode & 0x08) != 0; }
  // The map mask spread over the interleaved planes: 0xFF in byte p when plane p is enabled.
  uint32_t plane_write_mask() const { return plane_write_mask_; }

 private:
  SequencerRegisters regs_;
  void write_other_register(uint8_t index, uint8_t value);
  void recompute();

  bool chain4_ = true;
  bool odd_even_ = false;
  uint32_t plane_write_mask_ = 0xFFFFFFFFu;
};

}  // namespace pc
