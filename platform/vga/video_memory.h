#pragma once
// The VGA's 256 KiB: four planes of 64 KiB stored interleaved, one 32-bit word
// per offset with byte p holding plane p, and the four latches in the same
// layout. A masked write to several planes, a latch load and a latch store are
// each one 32-bit operation; the unchained 256-colour scan-out reads
// consecutive bytes.

#include <array>
#include <cstdint>

namespace pc {

struct VideoMemory {
  static constexpr uint32_t kPlaneSize = 0x10000;
  std::array<uint32_t, kPlaneSize> planes{};
  uint32_t latches = 0;

  uint8_t plane_byte(int plane, uint16_t offset) const {
    return static_cast<uint8_t>(planes[offset] >> (8 * (plane & 3)));
  }
  void set_plane_byte(int plane, uint16_t offset, uint8_t value) {
    const int shift = 8 * (plane & 3);
    planes[offset] = (planes[offset] & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  }
};

}  // namespace pc
