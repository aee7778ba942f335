// The AVX-512 VBMI run-length decoder, in a file of its own so that only this
// kernel is compiled for instructions that not every host has.
#pragma GCC optimize("align-loops=64")

#include "sprite/decoders.h"
#include "sprite/sprite.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rle {

#if defined(__x86_64__)
namespace {

using spritefile::kRunHeader;
constexpr uint8_t kLongestRun = spritefile::kRunCount;

}  // namespace

// 64 source bytes a pass. Which bytes are headers follows from the bytes
// alone: a byte below C0 always ends a code, so in each stretch of bytes from
// C0 up the headers are the first, the third and so on (the first being the
// colour instead when the stretch follows a header). Each byte is then given
// the pixels it stands for: a single pixel 1, a run's colour its header's
// count, a header 0. Where the pass's pixels are fewer than 255 (short runs
// and single pixels, where codes are many), their running sum is searched
// for every output byte at once, 64 bytes a step, and the byte found gives
// the colour; longer runs are stored a code at a time, 64 bytes of colour of
// which the code keeps its count. What a step writes past its pass's pixels
// is written again by the next.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi"))) bool decode_avx512_vbmi(const uint8_t* stream,
                                                                                  size_t length, uint8_t* out,
                                                                                  size_t pixels) {
  constexpr uint64_t kEvenBytes = 0x5555555555555555ull;
  constexpr size_t kMostWritten = 256;  // four steps of 64 bytes
  alignas(64) static constexpr uint8_t kLanes[64] = {
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
      22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
      44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
  const __m512i lane = _mm512_load_si512(kLanes);
  const __m512i header_floor = _mm512_set1_epi8(static_cast<char>(kRunHeader));
  const __m512i count_bits = _mm512_set1_epi8(kLongestRun);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i byte_before = _mm512_add_epi8(lane, _mm512_set1_epi8(63));  // in (last pass, this pass)
  __m512i last = _mm512_setzero_si512();
  uint64_t follows_header = 0;  // bit 0: the byte before the pass is a header
  size_t in = 0, done = 0;
  while (length - in >= 64 && pixels - done >= kMostWritten) {
    const __m512i bytes = _mm512_loadu_si512(stream + in);
    const uint64_t high = _mm512_cmpge_epu8_mask(bytes, header_floor);
    const uint64_t stretch_starts = high & ~(high << 1);
    // Adding a stretch's first bit to it clears the stretch: what is left of
    // `high` are the stretches that start on an odd byte (or follow a header).
    const uint64_t odd_stretches = (high + (stretch_starts & kEvenBytes & ~follows_header)) & high;
    const uint64_t headers = ((high & ~odd_stretches) & kEvenBytes) | (odd_stretches & ~kEvenBytes);
    const uint64_t colours = (headers << 1) | follows_header;
    const uint64_t singles = ~high & ~colours;
    const __m512i before = _mm512_permutex2var_epi8(last, byte_before, bytes);
    __m512i count = _mm512_mask_mov_epi8(_mm512_setzero_si512(), colours, _mm512_and_si512(before, count_bits));
    count = _mm512_mask_mov_epi8(count, singles, one);
    __m512i sum = count;  // pixels up to and including each byte, at most 255
    for (int shift = 1; shift < 64; shift *= 2)
      sum = _mm512_adds_epu8(sum, _mm512_mask_permutexvar_epi8(
                                      _mm512_setzero_si512(), ~0ull << shift,
                                      _mm512_sub_epi8(lane, _mm512_set1_epi8(static_cast<char>(shift))), sum));
    const auto total =
        static_cast<uint8_t>(_mm_extract_epi8(_mm512_mask_extracti32x4_epi32(_mm_setzero_si128(), 0xF, sum, 3), 15));
    if (total < 255) {
      const unsigned steps = total <= 128 ? 2 : 4;
      for (unsigned step = 0; step < steps; ++step) {
        // For output byte o: how many source bytes are done before it.
        const __m512i o = _mm512_add_epi8(lane, _mm512_set1_epi8(static_cast<char>(64 * step)));
        __m512i found = _mm512_setzero_si512();
        for (int half = 32; half >= 1; half /= 2) {
          const __m512i probe = _mm512_add_epi8(found, _mm512_set1_epi8(static_cast<char>(half - 1)));
          const __mmask64 done_before = _mm512_cmple_epu8_mask(_mm512_mask_permutexvar_epi8(sum, ~0ull, probe, sum), o);
          found = _mm512_mask_add_epi8(found, done_before, found, _mm512_set1_epi8(static_cast<char>(half)));
        }
        _mm512_storeu_si512(out + done + 64 * step, _mm512_mask_permutexvar_epi8(bytes, ~0ull, found, bytes));
      }
      done += total;
    } else {
      for (uint64_t left = colours | singles; left != 0; left &= left - 1) {
        const auto at = static_cast<unsigned>(__builtin_ctzll(left));
        const bool run = (colours >> at) & 1;
        if (pixels - done < 64) return decode_portably(stream, length, in + at - run, out, done, pixels);
        _mm512_storeu_si512(out + done, _mm512_set1_epi8(static_cast<char>(stream[in + at])));
        done += run ? (stream[in + at - 1] & kLongestRun) : 1;
      }
    }
    follows_header = headers >> 63;
    last = bytes;
    in += 64;
  }
  // A header that ended the last pass starts the rest.
  return decode_portably(stream, length, in - follows_header, out, done, pixels);
}
#else
bool decode_avx512_vbmi(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels) {
  return decode_portably(stream, length, 0, out, 0, pixels);
}
#endif

}  // namespace rle
