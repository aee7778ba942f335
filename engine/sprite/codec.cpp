// The run-length codec, its shared work buffer DECODE, the skip/copy decoder
// and the page query.
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "sprite/decoders.h"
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
  std::vector<uint8_t> bytes(record.image ? spritefile::data_bytes(record.size) : 0u);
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

size_t encode_record(const sprites& record, uint16_t row_width, pc::FarPtr<uint8_t> destination, size_t capacity) {
  const size_t count = pixel_count(record);
  if (count == 0 || !record.image || !spritefile::is_raw(record.size, record.x, record.y)) return 0;
  uint8_t* out = pc::far_host_bytes(destination, capacity);
  const uint8_t* pixels = pc::far_host_bytes(record.image, count);
  std::vector<uint8_t> pixel_copy;
  if (!pixels || (out && pixels < out + capacity && out < pixels + count)) {
    pixel_copy = image_bytes(record);
    pixels = pixel_copy.data();
  }
  if (out) return encode(pixels, count, row_width, out, capacity);
  std::vector<uint8_t> stream(std::min(capacity, count));
  const size_t length = encode(pixels, count, row_width, stream.data(), stream.size());
  pc::far_copy_in(destination, stream.data(), length);
  return length;
}

namespace {

// Whether the host has what each kernel's target names, from the one probe.
bool can_run_avx2() {
  const pc::HostCpuFeatures& cpu = pc::host_cpu_features();
  return cpu.avx2 && cpu.bmi1;
}
bool can_run_avx512_vbmi() {
  const pc::HostCpuFeatures& cpu = pc::host_cpu_features();
  return cpu.avx512f && cpu.avx512bw && cpu.avx512vbmi && cpu.bmi1;
}

}  // namespace

Decoder best_decoder() {
  return can_run_avx512_vbmi() ? Decoder::Avx512Vbmi : can_run_avx2() ? Decoder::Avx2 : Decoder::Portable;
}

bool decode(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels, Decoder decoder) {
  if (decoder == Decoder::Avx512Vbmi && can_run_avx512_vbmi()) return decode_avx512_vbmi(stream, length, out, pixels);
  if (decoder == Decoder::Avx2 && can_run_avx2()) return decode_avx2(stream, length, out, pixels);
  return decode_portably(stream, length, 0, out, 0, pixels);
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
  // Encoded where the pixels lie, into DECODE, as the decoders decode.
  const size_t length = rle::encode_record(*record, 0, DECODE, std::min<size_t>(work.bytes(), n));
  if (length == 0) return;
  // Without room for the shorter image the record stays raw, as it was.
  pc::FarPtr<uint8_t> image = pc::far_malloc(static_cast<uint32_t>(length));
  if (!image) return;
  pc::rep_movsb(image.addr(), DECODE.addr(), static_cast<uint16_t>(length));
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
