#include "platform/vga/frame.h"

#include <bit>
#include <cstring>

namespace pc {

namespace {

using u128 = unsigned __int128;

// The 128-bit product of a and b folded to 64 bits: every bit of either
// reaches every bit of the result.
inline uint64_t mix(uint64_t a, uint64_t b) {
  const u128 product = u128{a} * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t load_le64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

constexpr uint64_t kKey[4] = {0xa0761d6478bd642full, 0xe7037ed1a0b428dbull, 0x8ebc6af09c88c6e3ull,
                              0x589965cc75374cc3ull};

}  // namespace

// Four independent lanes, each taking 16 bytes a step through one 128-bit
// multiply, so that the multiplies of the lanes overlap; the lanes and the
// length are folded together at the end.
uint64_t Frame::hash() const {
  uint64_t lane[4] = {kKey[0], kKey[1], kKey[2], kKey[3]};
  const uint8_t* p = rgb.data();
  size_t n = rgb.size();
  for (; n >= 64; n -= 64, p += 64)
    for (int i = 0; i < 4; ++i) lane[i] = mix(load_le64(p + 16 * i) ^ lane[i], load_le64(p + 16 * i + 8) ^ kKey[i]);
  uint8_t tail[64] = {};
  std::memcpy(tail, p, n);
  for (int i = 0; i < 4; ++i) lane[i] = mix(load_le64(tail + 16 * i) ^ lane[i], load_le64(tail + 16 * i + 8) ^ kKey[i]);
  const uint64_t h = mix(lane[0] ^ kKey[2], lane[1] ^ kKey[3]) ^ mix(lane[2] ^ kKey[0], lane[3] ^ kKey[1]);
  return mix(h ^ rgb.size(), kKey[1]);
}

}  // namespace pc
