// The run-length codec, its shared work buffer DECODE, the skip/copy decoder
// and the page query.
#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>
#include <vector>

#include "display/display.h"
#include "sprite/sprite.h"

pc::FarPtr<uint8_t> DECODE;
uint8_t INCODE_SIZE = 0;

namespace {

using rle::image_bytes;
using rle::kUnitBytes;
using rle::pixel_count;
using rle::WorkBuffer;

using spritefile::kRunHeader;
constexpr uint8_t kLongestRun = spritefile::kRunCount;
constexpr uint16_t kPageBand = 16000;  // one 320 x 200 page in each plane
constexpr uint16_t kTrailingZeros = 200;

}  // namespace

namespace rle {

std::vector<uint8_t> image_bytes(const sprites& record) {
  std::vector<uint8_t> bytes(spritefile::data_bytes(record.size));
  pc::far_copy_out(bytes.data(), record.image, bytes.size());
  return bytes;
}

bool in_work_buffer(const sprites& record) {
  if (!record.image || !DECODE) return false;
  const uint32_t image = record.image.addr().linear(), buffer = DECODE.addr().linear();
  return image >= buffer && image < buffer + uint32_t{INCODE_SIZE} * kUnitBytes;
}

bool decode_record(const sprites& record, pc::FarPtr<uint8_t> destination, uint16_t pixels) {
  size_t length = spritefile::data_bytes(record.size);
  uint8_t* out = pc::far_host_bytes(destination, pixels);
  const uint8_t* stream = pc::far_host_bytes(record.image, length);
  std::vector<uint8_t> stream_copy;
  if (!stream || (out && stream < out + pixels && out < stream + length)) {
    stream_copy = image_bytes(record);
    stream = stream_copy.data();
    length = stream_copy.size();
  }
  if (out) return decode(stream, length, out, pixels);
  std::vector<uint8_t> decoded(pixels);
  if (!decode(stream, length, decoded.data(), pixels)) return false;
  pc::far_copy_in(destination, decoded.data(), pixels);
  return true;
}

namespace {

// Decoding from source index `in` and output index `done` on, `in` being the
// start of a code.
bool decode_portably_from(const uint8_t* stream, size_t length, size_t in, uint8_t* out, size_t done,
                          size_t pixels) {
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

#if defined(__x86_64__)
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
        if (pixels - done < 64) return decode_portably_from(stream, length, in + at - run, out, done, pixels);
        _mm512_storeu_si512(out + done, _mm512_set1_epi8(static_cast<char>(stream[in + at])));
        done += run ? (stream[in + at - 1] & kLongestRun) : 1;
      }
    }
    follows_header = headers >> 63;
    last = bytes;
    in += 64;
  }
  // A header that ended the last pass starts the rest.
  return decode_portably_from(stream, length, in - follows_header, out, done, pixels);
}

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
  return decode_portably_from(stream, length, in - follows_header, out, done, pixels);
}

bool host_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

bool host_has_avx512_vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi");
}
#else
bool decode_avx512_vbmi(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels) {
  return decode_portably_from(stream, length, 0, out, 0, pixels);
}
bool host_has_avx512_vbmi() { return false; }
bool decode_avx2(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels) {
  return decode_portably_from(stream, length, 0, out, 0, pixels);
}
bool host_has_avx2() { return false; }
#endif

// Asked once each: the answers do not change while the process runs.
bool can_run_avx2() {
  static const bool can = host_has_avx2();
  return can;
}
bool can_run_avx512_vbmi() {
  static const bool can = host_has_avx512_vbmi();
  return can;
}

}  // namespace

Decoder best_decoder() {
  return can_run_avx512_vbmi() ? Decoder::Avx512Vbmi : can_run_avx2() ? Decoder::Avx2 : Decoder::Portable;
}

bool decode(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels, Decoder decoder) {
  if (decoder == Decoder::Avx512Vbmi && can_run_avx512_vbmi()) return decode_avx512_vbmi(stream, length, out, pixels);
  if (decoder == Decoder::Avx2 && can_run_avx2()) return decode_avx2(stream, length, out, pixels);
  return decode_portably_from(stream, length, 0, out, 0, pixels);
}

size_t encode(const uint8_t* pixels, size_t count, uint16_t row_width, uint8_t* out, size_t capacity) {
  if (count == 0) return 0;
  const size_t limit = std::min(capacity, count - 1);  // the stream must end shorter than the pixels
  size_t length = 0;
  for (size_t at = 0; at < count;) {
    const uint8_t colour = pixels[at];
    size_t run = 1;
    while (at + run < count && run < kLongestRun && pixels[at + run] == colour &&
           (row_width == 0 || (at + run) % row_width != 0))
      ++run;
    const bool header = run >= 2 || colour >= kRunHeader;
    if (length + (header ? 2 : 1) > limit) return 0;
    if (header) out[length++] = static_cast<uint8_t>(kRunHeader | run);
    out[length++] = colour;
    at += run;
  }
  return length;
}

}  // namespace rle

uint8_t Decode_Init(uint8_t k) {
  if (INCODE_SIZE != 0) Decode_End();
  k = std::min(k, kMaxCodecUnits);
  if (k == 0) return 0xFF;
  DECODE = pc::far_malloc(uint32_t{k} * kUnitBytes);
  if (!DECODE) return 0xFF;
  INCODE_SIZE = k;
  return 1;
}

void Decode_End() {
  pc::far_free(DECODE);
  DECODE = nullptr;
  INCODE_SIZE = 0;
}

namespace {

// With the pixels decoded in DECODE, the buffer itself, cut down to the
// image's n bytes, becomes the record's image, and a new buffer of the same
// size takes its place: no copy of the pixels. A buffer enlarged for the call
// alone is not made again (the caller puts back the size it had). False,
// with nothing changed, where the heap has no room for the new buffer.
bool hand_over_work_buffer(sprites* record, uint16_t n, bool enlarged) {
  pc::FarPtr<uint8_t> replacement;
  if (!enlarged) {
    replacement = pc::far_malloc(uint32_t{INCODE_SIZE} * kUnitBytes);
    if (!replacement) return false;
  }
  if (!pc::far_shrink(DECODE, n)) {
    pc::far_free(replacement);
    return false;
  }
  pc::far_free(record->image);
  record->image = DECODE;
  record->size = spritefile::size_for(n);
  DECODE = replacement;
  if (enlarged) INCODE_SIZE = 0;
  return true;
}

}  // namespace

void Decode_Data(sprites* record) {
  const uint16_t n = pixel_count(*record);
  // A record whose image is the work buffer itself stays as it was: releasing
  // its image, or enlarging the buffer, would release the buffer.
  // A size of n + 4 or more is taken for raw here (a longer stream is decoded
  // by Decode_Spr).
  if (record->size >= uint32_t{n} + spritefile::kEmptySize || !record->image || rle::in_work_buffer(*record)) return;
  WorkBuffer work(n, *record);
  if (work.bytes() < n) return;  // more pixels than the work buffer can ever hold
  if (!rle::decode_record(*record, DECODE, n)) return;  // a stream cut short
  if (hand_over_work_buffer(record, n, work.enlarged())) return;
  // The new block is taken before the old one goes where the heap allows, so
  // the record is whole or empty, never dangling.
  pc::FarPtr<uint8_t> image = pc::far_malloc(n);
  pc::far_free(record->image);
  if (!image) image = pc::far_malloc(n);
  record->image = image;
  record->size = spritefile::size_for(n);
  if (image) pc::rep_movsb(image.addr(), DECODE.addr(), n);
}

void Incode_Data(sprites* record) {
  const uint16_t n = pixel_count(*record);
  if (Get_Rle(record) != 0 || !record->image || n == 0 || rle::in_work_buffer(*record)) return;
  WorkBuffer work(n, *record);
  if (work.bytes() == 0) return;
  const std::vector<uint8_t> pixels = image_bytes(*record);
  std::vector<uint8_t> stream(std::min<size_t>(work.bytes(), n));
  const size_t length = rle::encode(pixels.data(), n, 0, stream.data(), stream.size());
  if (length == 0) return;
  pc::far_copy_in(DECODE, stream.data(), length);
  // Without room for the shorter image the record stays raw, as it was.
  pc::FarPtr<uint8_t> image = pc::far_malloc(static_cast<uint32_t>(length));
  if (!image) return;
  pc::far_copy_in(image, stream.data(), length);
  pc::far_free(record->image);
  record->image = image;
  record->size = spritefile::size_for(static_cast<uint32_t>(length));
}

uint8_t Get_Rle(const sprites* record) {
  return spritefile::is_raw(record->size, record->x, record->y) ? 0 : 1;
}

// Nothing is read beyond `length` source bytes: a group cut short ends the
// stream, and a literal count larger than what remains copies what remains.
uint16_t asmDecode(pc::FarPtr<uint8_t> source, pc::FarPtr<uint8_t> destination, int16_t length) {
  int32_t remaining = length;
  uint16_t written = 0;
  auto out = [&](uint8_t value) {
    destination[written] = value;
    ++written;
  };
  while (remaining >= 1) {
    const uint8_t zeros = *source++;
    remaining -= 1;
    for (uint16_t i = 0; i < zeros; ++i) out(0);
    if (remaining < 2) break;
    const uint16_t literals = static_cast<uint16_t>(source[0] | (source[1] << 8));
    source += 2;
    remaining -= 2;
    const int32_t copied = std::min<int32_t>(literals, remaining);
    for (int32_t i = 0; i < copied; ++i) out(source[i]);
    source += copied;
    remaining -= literals;
  }
  for (uint16_t i = 0; i < kTrailingZeros; ++i) out(0);
  return written;
}

uint8_t GActive_Page() {
  const uint16_t row0 = *_POFF;
  if (row0 < kPageBand) return 0;
  if (row0 < 2 * kPageBand) return 1;
  if (row0 < 3 * kPageBand) return 2;
  return 3;
}
