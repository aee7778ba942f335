// The portable run-length decoder: what every host runs, and how the vector
// kernels finish a stream.
#pragma GCC optimize("align-loops=64")

#include <algorithm>
#include <cstring>

#include "sprite/decoders.h"
#include "sprite/sprite.h"

namespace rle {

namespace {

using spritefile::kRunHeader;
constexpr uint8_t kLongestRun = spritefile::kRunCount;

}  // namespace

bool decode_portably(const uint8_t* stream, size_t length, size_t in, uint8_t* out, size_t done, size_t pixels) {
  // Far from both ends, codes are taken four at a time from one 8-byte load
  // (four codes take at most 8 bytes), without a branch on their kind, which
  // drawn art leaves unpredictable: the colour is stored 32 bytes at a time,
  // of which the code keeps its count; what lies past the run is written
  // again by the codes after it.
  while (pixels - done >= 4 * 64 && length - in >= 8) {
    uint64_t word;
    std::memcpy(&word, stream + in, 8);
    // Eight single pixels in a row (no byte with both top bits set) are
    // eight bytes of the picture as they stand.
    if ((word & (word << 1) & 0x8080808080808080ull) == 0) {
      std::memcpy(out + done, &word, 8);
      done += 8;
      in += 8;
      continue;
    }
    unsigned at = 0;
    for (int k = 0; k < 4; ++k) {
      const auto code = static_cast<uint8_t>(word >> (8 * at));
      const bool run = code >= kRunHeader;
      const uint8_t colour = run ? static_cast<uint8_t>(word >> (8 * (at + 1))) : code;
      const size_t count = run ? (code & kLongestRun) : 1;
      at += run ? 2 : 1;
      const uint64_t pattern = colour * 0x0101010101010101ull;
      uint8_t* to = out + done;
      for (size_t i = 0; i < 32; i += 8) std::memcpy(to + i, &pattern, 8);
      if (count > 32)
        for (size_t i = 32; i < 64; i += 8) std::memcpy(to + i, &pattern, 8);
      done += count;
    }
    in += at;
  }
  while (done < pixels) {
    if (in >= length) return false;
    const uint8_t code = stream[in++];
    if (code < kRunHeader) {
      out[done++] = code;
      continue;
    }
    if (in >= length) return false;
    const uint8_t colour = stream[in++];
    const size_t take = std::min<size_t>(code & kLongestRun, pixels - done);
    std::memset(out + done, colour, take);
    done += take;
  }
  return true;
}

}  // namespace rle
