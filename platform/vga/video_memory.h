#pragma once
// The VGA's 256 KiB: four planes of 64 KiB and the four latches, laid out as
// PlanarMemory lays them out, in the VGA's own block or where the running
// machine keeps them.

#include <cstdint>
#include <memory>

#include "platform/planar/planes.h"

namespace pc {

struct VideoMemory {
  static constexpr uint32_t kPlaneSize = PlanarMemory::kCells;
  // The VGA's own block; while the VGA is the running machine's its memory
  // lies in detail::running_planes instead, and place says where it is.
  std::unique_ptr<PlanarMemory> own = std::make_unique<PlanarMemory>();
  PlanarMemory* place = own.get();

  uint32_t* cells() { return place->cells; }
  const uint32_t* cells() const { return place->cells; }
  uint32_t& latches() { return place->latches; }
  uint32_t latches() const { return place->latches; }

  uint8_t plane_byte(int plane, uint16_t offset) const {
    return static_cast<uint8_t>(cells()[offset] >> (8 * (plane & 3)));
  }
  void set_plane_byte(int plane, uint16_t offset, uint8_t value) {
    const int shift = 8 * (plane & 3);
    cells()[offset] = (cells()[offset] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  }
};

}  // namespace pc
