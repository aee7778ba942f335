// Conversions of whole index ranges between raw and run-length form, through
// a temporary far-heap buffer of the call's own (never DECODE).
#include <algorithm>
#include <vector>

#include "sprite/sprite.h"

namespace {

using rle::kUnitBytes;
using rle::pixel_count;

// The temporary buffer of k thousand bytes (at most 64), for one call.
class TemporaryBuffer {
 public:
  explicit TemporaryBuffer(uint32_t bytes) : block_(bytes ? pc::far_malloc(bytes) : nullptr), bytes_(block_ ? bytes : 0) {}
  ~TemporaryBuffer() { pc::far_free(block_); }
  TemporaryBuffer(const TemporaryBuffer&) = delete;
  TemporaryBuffer& operator=(const TemporaryBuffer&) = delete;
  pc::FarPtr<uint8_t> block() const { return block_; }
  uint32_t bytes() const { return bytes_; }

 private:
  pc::FarPtr<uint8_t> block_;
  uint32_t bytes_;
};

uint32_t buffer_bytes(int8_t k) { return k <= 0 ? 0 : std::min<uint32_t>(k, kMaxCodecUnits) * kUnitBytes; }

// The record's image replaced by `length` bytes of the temporary buffer; the
// new block is taken first, so that without room the record stays as it was.
bool replace_with(sprites& record, const TemporaryBuffer& buffer, uint16_t length) {
  const pc::FarPtr<uint8_t> image = pc::far_malloc(length);
  if (!image) return false;
  pc::rep_movsb(image.addr(), buffer.block().addr(), length);
  pc::far_free(record.image);
  record.image = image;
  record.size = spritefile::size_for(length);
  return true;
}

// A raw record encoded where it lies into the buffer, and replaced by the
// stream when that is shorter.
void encode_into(sprites& record, const TemporaryBuffer& buffer, uint16_t row_width) {
  const uint16_t n = pixel_count(record);
  if (Get_Rle(&record) != 0 || !record.image || n == 0 || n > buffer.bytes()) return;
  const size_t length = rle::encode_record(record, row_width, buffer.block(), n);
  if (length == 0) return;
  replace_with(record, buffer, static_cast<uint16_t>(length));
}

}  // namespace

void Decode_Spr(uint16_t first, uint16_t last, sprites* array, int8_t k) {
  TemporaryBuffer buffer(buffer_bytes(k));
  if (buffer.bytes() == 0) return;
  for (uint32_t i = first; i <= last; ++i) {
    sprites& record = array[i];
    const uint16_t n = pixel_count(record);
    // Every record that is not raw is decoded, also one whose stream is longer
    // than its pixels.
    if (Get_Rle(&record) == 0 || !record.image || n == 0 || n > buffer.bytes()) continue;
    // Decoded where the stream lies, into the buffer, as Decode_Data does.
    if (!rle::decode_record(record, buffer.block(), n)) continue;  // a stream cut short
    if (replace_with(record, buffer, n)) continue;
    // No room beside the old image: it goes first, and without room even then
    // the record is left empty and the range ends here.
    pc::far_free(record.image);
    record.image = nullptr;
    record.size = spritefile::size_for(n);
    if (!replace_with(record, buffer, n)) return;
  }
}

void Incode_Spr(uint16_t first, uint16_t last, sprites* array, int8_t k) {
  TemporaryBuffer buffer(buffer_bytes(k));
  if (buffer.bytes() == 0) return;
  for (uint32_t i = first; i <= last; ++i) encode_into(array[i], buffer, 0);
}

void Incode_Pcx(sprites* record) {
  const uint16_t n = pixel_count(*record);
  if (Get_Rle(record) != 0 || !record->image || n == 0) return;
  TemporaryBuffer buffer(n);
  if (buffer.bytes() == 0) return;
  encode_into(*record, buffer, static_cast<uint16_t>(record->x));
}
