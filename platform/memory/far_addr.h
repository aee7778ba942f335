#pragma once
// A real-mode address: a segment and a 16-bit offset into it.

#include <cstdint>

namespace pc {

struct FarAddr {
  uint16_t segment = 0;
  uint16_t offset = 0;

  constexpr uint32_t linear() const { return ((uint32_t{segment} << 4) + offset) & 0xFFFFFu; }
  constexpr bool is_null() const { return segment == 0 && offset == 0; }
  constexpr FarAddr advanced(int32_t bytes) const {
    return FarAddr{segment, static_cast<uint16_t>(offset + bytes)};
  }
  friend constexpr bool operator==(FarAddr a, FarAddr b) = default;
};

}  // namespace pc
