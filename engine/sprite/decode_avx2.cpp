// The AVX2 run-length decoder, in a file of its own so that only this kernel
// is compiled for instructions that not every host has.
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

// 32 source bytes a pass, their headers found as the AVX-512 decoder finds
// them, and each byte given the pixels it stands for (a single pixel 1, a
// run's colour its header's count, a header 0). Each half of the pass (16
// bytes, one lane) whose pixels are at most 64 is expanded without a store
// per code: where each byte's pixels start (the running sum of its counts)
// is searched for every output byte, 32 bytes a step, one step or two, and
// the byte found gives the colour. Stores that overlap (a run at a time, a
// byte or two apart) are what this hardware does slowest, so a code-at-a-time
// store, 64 bytes of colour of which the code keeps its count, is left to
// halves with long runs; a half of eight runs, as bands of one colour give,
// takes them in a loop of fixed length. The loop is short of shuffles, which
// limit it most: what can be loaded again from the stream is. What a half
// writes past its pixels is written again by the next.
__attribute__((target("avx2,bmi"))) bool decode_avx2(const uint8_t* stream, size_t length, uint8_t* out,
                                                     size_t pixels) {
  constexpr uint32_t kEvenBytes = 0x55555555u;
  constexpr size_t kExpanded = 64;  // the most pixels a half expands, and what it writes
  const __m256i header_floor = _mm256_set1_epi8(static_cast<char>(kRunHeader));
  const __m256i count_bits = _mm256_set1_epi8(kLongestRun);
  const __m256i one = _mm256_set1_epi8(1);
  // Byte i of a mask of 32 bits: its byte i / 8, then its bit i % 8.
  const __m256i mask_byte = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                             3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i mask_bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
  // The output bytes of the two steps. Halves searched have 64 pixels or
  // fewer, so their starts compare as signed bytes, as AVX2 compares them.
  const __m256i first_step = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                              20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i second_step = _mm256_add_epi8(first_step, _mm256_set1_epi8(32));
  const __m256i strides[4] = {_mm256_set1_epi8(8), _mm256_set1_epi8(4), _mm256_set1_epi8(2), one};
  uint32_t follows_header = 0;  // bit 0: the byte before the pass is a header
  uint32_t last_high = 0;       // bit 0: the byte before the pass is from C0 up
  size_t in = 0, done = 0;
  while (length - in >= 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stream + in));
    const __m256i high_bytes = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, header_floor), bytes);
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(high_bytes));
    const uint32_t stretch_starts = high & ~(high << 1);
    const uint32_t odd_stretches = (high + (stretch_starts & kEvenBytes & ~follows_header)) & high;
    const uint32_t headers = ((high & ~odd_stretches) & kEvenBytes) | (odd_stretches & ~kEvenBytes);
    const uint32_t colours = (headers << 1) | follows_header;
    // Each byte's byte before, read again one byte back (a load, not two
    // shuffles), except at the start of the stream, which has none.
    const __m256i before =
        in ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stream + in - 1))
           : _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(_mm256_setzero_si256(), bytes, 0x21), 15);
    // The colours are the bytes after a byte from C0 up, unless a run's
    // colour is from C0 up itself: only then is the mask spread over bytes.
    __m256i colour_bytes = _mm256_cmpeq_epi8(_mm256_max_epu8(before, header_floor), before);
    if (colours != ((high << 1) | last_high))
      colour_bytes = _mm256_cmpeq_epi8(
          _mm256_and_si256(_mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(colours)), mask_byte), mask_bit),
          mask_bit);
    const __m256i count = _mm256_blendv_epi8(_mm256_andnot_si256(high_bytes, one),
                                             _mm256_and_si256(before, count_bits), colour_bytes);
    const __m256i sums = _mm256_sad_epu8(count, _mm256_setzero_si256());
    const __m256i half_sums = _mm256_add_epi64(sums, _mm256_bsrli_epi128(sums, 8));
    const size_t halves[2] = {static_cast<size_t>(_mm256_cvtsi256_si32(half_sums)),
                              static_cast<size_t>(_mm256_extract_epi32(half_sums, 4))};
    if (pixels - done < halves[0] + halves[1] + kExpanded) break;
    // Pixels up to and including each byte of its half (at most 255 kept).
    __m256i sum = count;
    sum = _mm256_adds_epu8(sum, _mm256_slli_si256(sum, 1));
    sum = _mm256_adds_epu8(sum, _mm256_slli_si256(sum, 2));
    sum = _mm256_adds_epu8(sum, _mm256_slli_si256(sum, 4));
    sum = _mm256_adds_epu8(sum, _mm256_slli_si256(sum, 8));
    // Where each byte's pixels start in its half.
    const __m256i start = _mm256_slli_si256(sum, 1);
    const uint32_t codes = colours | ~high;
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
      if (halves[half] <= kExpanded) {
        const __m256i half_start = half ? _mm256_permute2x128_si256(start, start, 0x11)
                                        : _mm256_permute2x128_si256(start, start, 0x00);
        // Loaded again, in both lanes: a load, where moving lanes is a shuffle.
        const __m256i half_bytes =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + in + 16 * half)));
        const int steps = halves[half] <= 32 ? 1 : 2;
        for (int step = 0; step < steps; ++step) {
          const __m256i o = step ? second_step : first_step;
          // The last byte whose pixels start at or before o gives output
          // byte o (the first byte's start at 0, so there always is one).
          __m256i found = _mm256_setzero_si256();
          for (const __m256i& stride : strides) {
            const __m256i probe = _mm256_add_epi8(found, stride);
            found = _mm256_blendv_epi8(probe, found, _mm256_cmpgt_epi8(_mm256_shuffle_epi8(half_start, probe), o));
          }
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done + 32 * step),
                              _mm256_shuffle_epi8(half_bytes, found));
        }
        done += halves[half];
        continue;
      }
      if (((headers >> (16 * half)) & 0xFFFF) == (kEvenBytes & 0xFFFF)) {
        // Eight runs, as long bands of one colour are: a loop of a fixed
        // length, each run's count from its header.
        const uint8_t* code = stream + in + 16 * half;
        for (int k = 0; k < 16; k += 2) {
          const __m256i colour = _mm256_set1_epi8(static_cast<char>(code[k + 1]));
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), colour);
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done + 32), colour);
          done += code[k] & kLongestRun;
        }
        continue;
      }
      for (uint32_t left = (codes >> (16 * half)) & 0xFFFF; left != 0; left &= left - 1) {
        const auto at = static_cast<unsigned>(__builtin_ctz(left)) + 16 * static_cast<unsigned>(half);
        const bool run = (colours >> at) & 1;
        const __m256i colour = _mm256_set1_epi8(static_cast<char>(stream[in + at]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), colour);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done + 32), colour);
        done += run ? (stream[in + at - 1] & kLongestRun) : 1;
      }
    }
    follows_header = headers >> 31;
    last_high = high >> 31;
    in += 32;
  }
  // A header that ended the last pass starts the rest.
  return decode_portably(stream, length, in - follows_header, out, done, pixels);
}
#else
bool decode_avx2(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels) {
  return decode_portably(stream, length, 0, out, 0, pixels);
}
#endif

}  // namespace rle
