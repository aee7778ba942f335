#pragma once
// The VGA graphics controller (ports 3CE index, 3CF data): the CPU's datapath
// to and from the planes. Writes pass through rotate, set/reset, the logical
// function and the bit mask against the latches; reads load the latches and
// return one plane (read mode 0) or a colour comparison (read mode 1). The
// memory map select decides which window of A0000-BFFFF the VGA answers.

#include <cstdint>

#include "platform/planar/datapath.h"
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
    datapath_.bit_mask = spread(value);
    recompute_plain_write();
  }

  // The memory window the CPU sees: [window_base, window_base + window_size).
  uint32_t window_base() const { return window_base_; }
  uint32_t window_size() const { return window_size_; }
  bool odd_even_read() const { return (regs_.mode & 0x10) != 0; }
  uint8_t read_map() const { return regs_.read_map_select & 3; }
  uint8_t write_mode() const { return datapath_.write_mode; }
  bool compare_read() const { return (regs_.mode & 0x08) != 0; }
  // The datapath the registers set, as the planar functions take it.
  const Datapath& datapath() const { return datapath_; }
  // Write mode 0 with no rotate, no set/reset and the replace function: the
  // bit mask alone stands between the CPU byte and the planes.
  bool only_bit_mask() const {
    return datapath_.write_mode == 0 && datapath_.rotate == 0 && datapath_.function == LogicalFunction{} &&
           datapath_.cpu_planes == 0xFFFFFFFFu;
  }

  // What a CPU write of `value` stores in each plane, before the plane mask:
  // it depends on the registers, the latches and the value only.
  uint32_t write_data(uint32_t latches, uint8_t value) const {
    return plain_write_ ? spread(value) : pc::write_data(datapath_, value, latches);
  }

  // One CPU write of `value` at plane offset `offset`, into the planes whose
  // bytes are set in `plane_mask` (the map mask, narrowed by chain-4 or odd/even).
  void write(VideoMemory& memory, uint16_t offset, uint8_t value, uint32_t plane_mask) const {
    uint32_t& cell = memory.cells()[offset];
    cell = store_planes(cell, write_data(memory.latches(), value), plane_mask);
  }

  // One CPU read at plane offset `offset`: loads the latches, then returns the
  // byte of `plane` (read mode 0) or the colour-compare result (read mode 1).
  uint8_t read(VideoMemory& memory, uint16_t offset, int plane) const {
    const uint32_t cell = memory.latches() = memory.cells()[offset];
    if (!compare_read()) return static_cast<uint8_t>(cell >> (8 * plane));
    return compare_colour(cell, datapath_.compare_value, datapath_.compare_planes);
  }

 private:
  GraphicsRegisters regs_;
  void recompute();
  void write_other_register(uint8_t index, uint8_t value);
  void recompute_plain_write() {
    plain_write_ = only_bit_mask() && regs_.bit_mask == 0xFF;
  }
  void recompute_window();

  // Derived from the registers in the write that changes them.
  Datapath datapath_;
  bool plain_write_ = true;  // the CPU byte itself into the planes
  uint32_t window_base_ = 0xA0000;
  uint32_t window_size_ = 0x10000;
};

}  // namespace pc
