#pragma once
// The VGA graphics controller (ports 3CE index, 3CF data): the CPU's datapath
// to and from the planes. Writes pass through rotate, set/reset, the logical
// function and the bit mask against the latches; reads load the latches and
// return one plane (read mode 0) or a colour comparison (read mode 1). The
// memory map select decides which window of A0000-BFFFF the VGA answers.

#include <cstdint>

#include "platform/vga/video_memory.h"

namespace pc {

struct GraphicsRegisters {
  uint8_t index = 0;
  uint8_t set_reset = 0;          // 00h: bits 0-3 the value written to each plane when enabled below
  uint8_t enable_set_reset = 0;   // 01h: bits 0-3 take plane p's data from set/reset (write mode 0)
  uint8_t color_compare = 0;      // 02h: bits 0-3 the colour read mode 1 looks for
  uint8_t data_rotate = 0;        // 03h: bits 0-2 rotate count, bits 3-4 function (replace, AND, OR, XOR)
  uint8_t read_map_select = 0;    // 04h: bits 0-1 the plane read mode 0 returns
  uint8_t mode = 0x40;            // 05h: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even,
                                  //      bit 5 shift register interleave, bit 6 256-colour shift
  uint8_t misc = 0x05;            // 06h: bit 0 graphics, bit 1 chain odd/even, bits 2-3 memory map
  uint8_t color_dont_care = 0x0F; // 07h: bits 0-3 planes that take part in the colour compare
  uint8_t bit_mask = 0xFF;        // 08h: bits that come from the CPU data; the rest keep the latches
};

class GraphicsController {
 public:
  static constexpr uint8_t kRegisterCount = 9;

  GraphicsController() { recompute(); }

  const GraphicsRegisters& registers() const { return regs_; }

  uint8_t read_index() const { return regs_.index; }
  void write_index(uint8_t value) { regs_.index = value & 0x0F; }
  uint8_t read_data() const;
  void write_data(uint8_t value) { write_register(regs_.index, value); }
  // Inline for the bit mask, which a blitter writes in its loops.
  void write_register(uint8_t index, uint8_t value) {
    if (index != 8) return write_other_register(index, value);
    regs_.bit_mask = value;
    bit_mask_ = value * 0x01010101u;
    recompute_plain_write();
  }

  // The memory window the CPU sees: [window_base, window_base + window_size).
  uint32_t window_base() const { return window_base_; }
  uint32_t window_size() const { return window_size_; }
  bool odd_even_read() const { return (regs_.mode & 0x10) != 0; }
  uint8_t read_map() const { return regs_.read_map_select & 3; }

  // What a CPU write of `value` stores in each plane, before the plane mask:
  // it depends on the registers, the latches and the value only.
  uint32_t write_data(uint32_t latches, uint8_t value) const {
    if (fast_write_) return value * 0x01010101u;
    return write_mode_ == 1 ? latches : combine(latches, value);
  }

  // One CPU write of `value` at plane offset `offset`, into the planes whose
  // bytes are set in `plane_mask` (the map mask, narrowed by chain-4 or odd/even).
  void write(VideoMemory& memory, uint16_t offset, uint8_t value, uint32_t plane_mask) const {
    uint32_t& cell = memory.cells()[offset];
    cell = (cell & ~plane_mask) | (write_data(memory.latches(), value) & plane_mask);
  }

  // Write mode 0 storing the CPU byte itself in every plane: no rotate, no
  // set/reset, replace, bit mask FFh.
  uint8_t write_mode() const { return write_mode_; }
  bool compare_read() const { return (regs_.mode & 0x08) != 0; }
  // The datapath's derived state, each spread over the four planes where it is
  // per plane, for the bus's fast path.
  uint8_t rotate() const { return rotate_; }
  uint8_t function() const { return function_; }  // 0 replace, 1 AND, 2 OR, 3 XOR
  uint32_t set_reset_planes() const { return set_reset_; }
  uint32_t enable_set_reset_planes() const { return enable_set_reset_; }
  uint32_t bit_mask_planes() const { return bit_mask_; }
  uint32_t compare_value_planes() const { return compare_value_; }
  uint32_t compare_planes() const { return compare_planes_; }

  // One CPU read at plane offset `offset`: loads the latches, then returns the
  // byte of `plane` (read mode 0) or the colour-compare result (read mode 1).
  uint8_t read(VideoMemory& memory, uint16_t offset, int plane) const {
    memory.latches() = memory.cells()[offset];
    if (!compare_read()) return static_cast<uint8_t>(memory.latches() >> (8 * plane));
    uint32_t differs = (memory.latches() ^ compare_value_) & compare_planes_;
    differs |= differs >> 16;
    differs |= differs >> 8;
    return static_cast<uint8_t>(~differs);
  }

 private:
  GraphicsRegisters regs_;
  uint32_t combine(uint32_t latches, uint8_t value) const;
  void recompute();
  void write_other_register(uint8_t index, uint8_t value);
  void recompute_plain_write() {
    fast_write_ = write_mode_ == 0 && rotate_ == 0 && function_ == 0 && regs_.enable_set_reset == 0 &&
                  regs_.bit_mask == 0xFF;
  }
  void recompute_window();

  // Derived from the registers in recompute().
  bool fast_write_ = true;          // write mode 0, no rotate, replace, no set/reset, full bit mask
  uint8_t write_mode_ = 0;
  uint8_t rotate_ = 0;
  uint8_t function_ = 0;
  uint32_t set_reset_ = 0;          // set/reset spread over the planes
  uint32_t enable_set_reset_ = 0;
  uint32_t bit_mask_ = 0xFFFFFFFFu;
  uint32_t compare_value_ = 0;
  uint32_t compare_planes_ = 0xFFFFFFFFu;
  uint32_t window_base_ = 0xA0000;
  uint32_t window_size_ = 0x10000;
};

}  // namespace pc
