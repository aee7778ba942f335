// The drawing operations on sprite records: checks of the record, then the
// planar, zoomed or rotated blitter; the two that draw encoded records through
// the work buffer DECODE; and the grabs of a screen rectangle into a record.
#include <cstdint>

#include "display/display.h"
#include "sprite/sprite.h"

namespace {

constexpr int32_t kZoomUnit = 32;                        // zoom factors are in 1/32
constexpr uint32_t kLargestImage = 0xFFFF - spritefile::kEmptySize;  // what size can count besides x and y
constexpr uint32_t kLargestDecoded = kMaxCodecUnits * rle::kUnitBytes;

// x * y when both are positive, else 0: a record of no pixels draws nothing.
uint32_t pixels_of(const sprites* record) {
  if (record->x <= 0 || record->y <= 0) return 0;
  return static_cast<uint32_t>(record->x) * static_cast<uint32_t>(record->y);
}

// The bytes at image are the record's pixels: not encoded, not empty, and as
// many as x * y (counted in full, so that no wrapped product matches).
bool has_raw_pixels(const sprites* record) {
  const uint32_t pixels = pixels_of(record);
  return record->image && pixels != 0 && record->size >= spritefile::kEmptySize &&
         spritefile::data_bytes(record->size) == pixels;
}

bool fits_int16(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// The offset that keeps a side's centre when it is zoomed: half of what the
// side loses, for every factor.
int32_t centring(int32_t side, int32_t zoomed) { return (side - zoomed) / 2; }

int32_t zoomed_side(int16_t side, int16_t factor) { return int32_t{side} * factor / kZoomUnit; }

void zoom_moved(int32_t x, int32_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode) {
  // A position beyond the 16-bit range would wrap onto the other side.
  if (!fits_int16(x) || !fits_int16(y)) return;
  ZCPut_Spr(static_cast<int16_t>(x), static_cast<int16_t>(y), record, zx, zy, mode);
}

// The record's pixels into DECODE, raw or decoded from its stream, then
// draw(DECODE), which holds at most 64000 pixels. A stream that ends too soon
// is not a picture of this record: nothing is drawn.
template <class Draw>
void draw_through_decode(const sprites* record, Draw draw) {
  const uint32_t pixels = pixels_of(record);
  if (!record->image || pixels == 0 || pixels > kLargestDecoded || record->size < spritefile::kEmptySize) return;
  if (rle::in_work_buffer(*record)) {
    // Decoding into the buffer would overwrite the stream, and enlarging it
    // would release it: only raw pixels are drawn, where they lie.
    if (spritefile::data_bytes(record->size) == pixels) draw(record->image);
    return;
  }
  const rle::WorkBuffer buffer(pixels, *record);
  if (buffer.bytes() < pixels) return;
  if (spritefile::data_bytes(record->size) == pixels) SMem_Copy(DECODE, record->image, static_cast<uint16_t>(pixels));
  else if (!rle::decode_record(*record, DECODE, static_cast<uint16_t>(pixels))) return;
  draw(DECODE);
}

}  // namespace

void Put_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode) {
  if (!has_raw_pixels(record)) return;
  const auto w = static_cast<uint16_t>(record->x), h = static_cast<uint16_t>(record->y);
  pSprCp0_7(record->image.segment(), record->image.offset(), w, w, h, _POFF[y], static_cast<uint16_t>(x), _VBPL,
            mode, COPY_MODE);
}

void CPut_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode) {
  if (!has_raw_pixels(record)) return;
  Spr_Mode(x, y, record->image, static_cast<uint16_t>(record->x), static_cast<uint16_t>(record->y), mode);
}

void Rot_Spr(int16_t x, int16_t y, const sprites* record, int16_t angle) {
  if (!has_raw_pixels(record)) return;
  Rot_Mode(x, y, record->image, static_cast<uint16_t>(record->x), static_cast<uint16_t>(record->y), angle);
}

void ZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t width, int16_t height, uint8_t mode) {
  if (!has_raw_pixels(record) || width < 1 || height < 1) return;
  const auto w = static_cast<uint16_t>(record->x), h = static_cast<uint16_t>(record->y);
  pZoomSpr0123(record->image.segment(), record->image.offset(), w, w, h, _POFF[y], static_cast<uint16_t>(x), _VBPL,
               static_cast<uint16_t>(width), static_cast<uint16_t>(height), mode, COPY_MODE);
}

void ZCPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode) {
  if (!has_raw_pixels(record)) return;
  ZSpr_Mode(x, y, record->image, static_cast<uint16_t>(record->x), static_cast<uint16_t>(record->y), zx, zy, mode);
}

void CZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode) {
  const int32_t dx = centring(record->x, zoomed_side(record->x, zx));
  const int32_t dy = centring(record->y, zoomed_side(record->y, zy));
  zoom_moved(x + dx, y + dy, record, zx, zy, mode);
}

void DZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode) {
  const int32_t dx = centring(record->x, zoomed_side(record->x, zx));
  const int32_t dy = record->y - zoomed_side(record->y, zy);
  zoom_moved(x + dx, y + dy, record, zx, zy, mode);
}

void RPut_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode) {
  draw_through_decode(record, [&](pc::FarPtr<uint8_t> pixels) {
    Spr_Mode(x, y, pixels, static_cast<uint16_t>(record->x), static_cast<uint16_t>(record->y), mode);
  });
}

void RZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode) {
  draw_through_decode(record, [&](pc::FarPtr<uint8_t> pixels) {
    ZSpr_Mode(x, y, pixels, static_cast<uint16_t>(record->x), static_cast<uint16_t>(record->y), zx, zy, mode);
  });
}

void Get_Spr(int16_t x, int16_t y, sprites* record, int16_t width, int16_t height) {
  record->x = width;
  record->y = height;
  record->size = spritefile::size_for(static_cast<uint32_t>(width * height));
  pc::far_free(record->image);
  record->image = nullptr;
  if (width <= 0 || height <= 0) return;
  // A block of more than 65531 bytes could not be counted in size; the 16-bit
  // count would allocate too little and the grab would run past the block.
  const uint32_t pixels = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  if (pixels > kLargestImage) return;
  record->image = pc::far_malloc(pixels);
  if (!record->image) return;
  GetImg(_POFF[y], static_cast<uint16_t>(x), _VBPL, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
         record->image.segment(), record->image.offset(), static_cast<uint16_t>(width));
}

void RGet_Spr(int16_t x, int16_t y, sprites* record, int16_t width, int16_t height) {
  Get_Spr(x, y, record, width, height);
  if (record->image) Incode_Data(record);
}
