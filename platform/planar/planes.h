#pragma once
// Four planes of 64 KiB stored interleaved: one 32-bit cell per plane
// offset, plane p in bits 8p to 8p + 7, and the four latches laid out alike.
// A masked write to several planes, a latch load and a latch store are each
// one 32-bit operation; the unchained 256-colour scan-out reads consecutive
// bytes.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace pc {

struct PlanarMemory {
  static constexpr uint32_t kCells = 0x10000;
  uint32_t cells[kCells];
  uint32_t latches;
};

// The byte of a cell, in memory order, that holds plane `plane`.
constexpr uint8_t byte_of_plane(int plane) {
  return static_cast<uint8_t>(std::endian::native == std::endian::little ? plane : 3 - plane);
}

// The cells as bytes: plane p of offset o at 4 o + byte_of_plane(p).
inline uint8_t* plane_bytes(PlanarMemory& m) { return reinterpret_cast<uint8_t*>(m.cells); }

// A byte in all four planes.
constexpr uint32_t spread(uint8_t value) { return value * 0x01010101u; }

// 0xFF in plane p for each set bit p of the low four bits. Bit p moved to bit
// 8p by one multiply (no two bits meet), then each byte's 1 widened to FF.
constexpr uint32_t expand_planes(uint8_t bits) { return ((bits & 0x0Fu) * 0x00204081u & 0x01010101u) * 0xFFu; }
static_assert(expand_planes(0x0) == 0 && expand_planes(0x1) == 0x000000FFu && expand_planes(0x6) == 0x00FFFF00u &&
              expand_planes(0xA) == 0xFF00FF00u && expand_planes(0xF) == 0xFFFFFFFFu && expand_planes(0xF0) == 0);

}  // namespace pc
