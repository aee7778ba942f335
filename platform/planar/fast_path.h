#pragma once
// What a planar device (the VGA) lets the bus do on its own memory without a
// call, in A0000-AFFFF (the window of the 256-colour modes), in the states
// where the device's datapath is a few operations on one cell: the device
// keeps it up to date in the register write that changes any of it, and the
// bus and the running machine read it where it lies. A kind of Device sends
// that kind of access to the device's full datapath.

#include <cstddef>
#include <cstdint>

#include "platform/planar/datapath.h"
#include "platform/planar/planes.h"

namespace pc {

struct PlanarFastPath {
  static constexpr uint32_t kBase = 0xA0000;
  static constexpr uint32_t kSize = 0x10000;

  enum class Write : uint8_t {
    Device,
    // Select with every plane taking the write: the cell is only stored, never
    // read (the byte itself into all four planes, say, or the latches).
    AllPlanes,
    // Into the planes of write_planes, the bits of select from the byte and
    // the rest from the latches: the byte itself under a map mask (select all
    // ones), write mode 1 (select 0), write mode 0 with only the bit mask set
    // (select the bit mask).
    Select,
    // Select with the byte itself into the one plane of write_planes (a
    // planar blitter's store, one plane a column): a single byte store.
    OnePlane,
    Combine,  // write mode 0 through rotate, set/reset, the logical function and the bit mask
  };
  enum class Read : uint8_t {
    Device,
    Plane,    // read mode 0: the plane read_shift / 8
    Compare,  // read mode 1: the colour compare
  };

  // The device's memory, one cell per plane offset; the plane offset of
  // linear address A is its low 16 bits. Null while every kind is Device.
  PlanarMemory* memory = nullptr;
  Write write_kind = Write::Device;
  Read read_kind = Read::Device;
  uint8_t read_shift = 0;
  uint8_t one_plane_byte = 0;     // OnePlane: where in its cell's bytes the plane lies
  uint32_t write_planes = 0;      // 0xFF in plane p when it takes the write
  uint32_t select = 0xFFFFFFFFu;  // Select and AllPlanes: the bits that come from the byte
  Datapath datapath;              // Combine and Compare

  bool write(uint32_t linear, uint8_t value) const { return write_into(memory, linear, value); }
  bool read(uint32_t linear, uint8_t& value) const { return read_from(memory, linear, value); }

  // write and read on m, which is where the memory lies (for the running
  // machine's loads and stores, detail::running_planes, an object apart from
  // the fast path: a store into the planes changes no field here).
  bool write_into(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    return write_one_plane(m, linear, value) || write_all_planes(m, linear, value) ||
           write_cell_read_first(m, linear, value);
  }
  // The kinds that read the cell before they store it, Select (the other
  // kind of the engine's loops, tested first) and Combine: false, having done
  // nothing, in any other state.
  bool write_cell_read_first(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (linear - kBase >= kSize) return false;
    const auto offset = static_cast<uint16_t>(linear);
    if (write_kind != Write::Select) [[unlikely]] return write_combined(m, offset, value);
    uint32_t& c = m->cells[offset];
    c = store_planes(c, selected(value, m->latches), write_planes);
    return true;
  }
  // The one-plane and all-plane stores alone: false, having done nothing, in
  // any other state. write_into tries them first, one-plane first, since a
  // planar engine's pixel, zoom, rotation and text stores are nearly all
  // one-plane stores.
  bool write_one_plane(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (write_kind != Write::OnePlane || linear - kBase >= kSize) return false;
    plane_bytes(*m)[size_t{static_cast<uint16_t>(linear)} * 4 + one_plane_byte] = value;
    return true;
  }
  bool write_all_planes(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (write_kind != Write::AllPlanes || linear - kBase >= kSize) return false;
    m->cells[static_cast<uint16_t>(linear)] = selected(value, m->latches);
    return true;
  }
  bool read_from(PlanarMemory* m, uint32_t linear, uint8_t& value) const {
    if (linear - kBase >= kSize || read_kind == Read::Device) return false;
    const uint32_t c = m->cells[static_cast<uint16_t>(linear)];
    m->latches = c;
    if (read_kind == Read::Plane) [[likely]] value = static_cast<uint8_t>(c >> read_shift);
    else value = compare_colour(c, datapath.compare_value, datapath.compare_planes);
    return true;
  }

  // Select and AllPlanes: what a write of value stores in each plane.
  uint32_t selected(uint8_t value, uint32_t latches) const { return through_bit_mask(spread(value), latches, select); }
  bool write_combined(PlanarMemory* m, uint16_t offset, uint8_t value) const {
    if (write_kind != Write::Combine) return false;
    uint32_t& c = m->cells[offset];
    c = store_planes(c, write_mode_0_data(datapath, value, m->latches), write_planes);
    return true;
  }
};

// The fast path of a bus with no planar device: every access to the device
// area takes the full path.
inline constexpr PlanarFastPath kNoFastPath{};

}  // namespace pc
