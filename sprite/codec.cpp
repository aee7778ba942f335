// The run-length codec, its shared work buffer DECODE, the skip/copy decoder
// and the page query.
#include <algorithm>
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

constexpr uint8_t kRunHeader = 0xC0;
constexpr uint8_t kLongestRun = 0x3F;
constexpr uint16_t kPageBand = 16000;  // one 320 x 200 page in each plane
constexpr uint16_t kTrailingZeros = 200;

// DECODE at least `pixels` bytes for the length of one call, then back to the
// size it had. A buffer that cannot be made large enough leaves ok() false.
class WorkBuffer {
 public:
  explicit WorkBuffer(uint16_t pixels) : remembered_(INCODE_SIZE) {
    if (uint32_t{INCODE_SIZE} * kUnitBytes >= pixels) return;
    enlarged_ = true;
    Decode_Init(static_cast<uint8_t>(std::min<uint32_t>(pixels / kUnitBytes + 1, 0xFF)));
  }
  ~WorkBuffer() {
    if (enlarged_) Decode_Init(remembered_);
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  size_t bytes() const { return size_t{INCODE_SIZE} * kUnitBytes; }

 private:
  uint8_t remembered_;
  bool enlarged_ = false;
};

}  // namespace

namespace rle {

std::vector<uint8_t> image_bytes(const sprites& record) {
  std::vector<uint8_t> bytes(record.size > 4 ? record.size - 4u : 0u);
  pc::far_copy_out(bytes.data(), record.image, bytes.size());
  return bytes;
}

bool decode(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels) {
  size_t in = 0, done = 0;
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

void Decode_Data(sprites* record) {
  const uint16_t n = pixel_count(*record);
  if (record->size >= uint32_t{n} + 4 || !record->image) return;
  WorkBuffer work(n);
  if (work.bytes() < n) return;  // more pixels than the work buffer can ever hold
  const std::vector<uint8_t> stream = image_bytes(*record);
  std::vector<uint8_t> pixels(n);
  if (!rle::decode(stream.data(), stream.size(), pixels.data(), n)) return;  // a stream cut short
  pc::far_copy_in(DECODE, pixels.data(), n);
  // The new block is taken before the old one goes where the heap allows, so
  // the record is whole or empty, never dangling.
  pc::FarPtr<uint8_t> image = pc::far_malloc(n);
  pc::far_free(record->image);
  if (!image) image = pc::far_malloc(n);
  record->image = image;
  record->size = static_cast<uint16_t>(n + 4);
  if (image) pc::far_copy_in(image, pixels.data(), n);
}

void Incode_Data(sprites* record) {
  const uint16_t n = pixel_count(*record);
  if (Get_Rle(record) != 0 || !record->image || n == 0) return;
  WorkBuffer work(n);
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
  record->size = static_cast<uint16_t>(length + 4);
}

uint8_t Get_Rle(const sprites* record) {
  return static_cast<uint16_t>(record->size - 4) == pixel_count(*record) ? 0 : 1;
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
