#pragma once
// One displayed frame: 320 x 200 RGB pixels, 8 bits a component.

#include <array>
#include <cstdint>

namespace pc {

struct Frame {
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  std::array<uint8_t, kWidth * kHeight * 3> rgb{};

  const uint8_t* pixel(int x, int y) const { return &rgb[(y * kWidth + x) * 3]; }
  // A 64-bit hash of the RGB bytes, a word at a time: the hash of the frame logs.
  uint64_t hash() const;
};

}  // namespace pc
