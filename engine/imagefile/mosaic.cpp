// The mosaic effect: a sprite drawn as square blocks of one colour each.
#include <algorithm>

#include "display/display.h"
#include "imagefile/imagefile.h"

namespace {

using imagefile::Bytes;

// Block 0 or 1: the sprite itself. An encoded record is drawn from its
// decoded pixels, in a block of the far heap for the call, as it would be
// drawn after Decode_Spr; without room for them nothing is drawn.
template <class Draw>
void draw_whole(int16_t x, int16_t y, const sprites& record, Draw draw) {
  if (Get_Rle(&record) == 0) {
    draw(x, y, &record, 0);
    return;
  }
  Bytes pixels;
  if (!imagefile::record_pixels(record, pixels) || pixels.empty()) return;
  sprites raw;
  raw.x = record.x;
  raw.y = record.y;
  raw.size = spritefile::size_for(static_cast<uint32_t>(pixels.size()));
  raw.image = pc::far_malloc(static_cast<uint32_t>(pixels.size()));
  if (!raw.image) return;
  pc::far_copy_in(raw.image, pixels.data(), pixels.size());
  draw(x, y, &raw, 0);
  Free(&raw);
}

// The pixels the blocks take their colours from, raw or decoded; none for a
// record without a whole picture.
bool sampled_pixels(const sprites& record, Bytes& pixels) {
  return record.x > 0 && record.y > 0 && imagefile::record_pixels(record, pixels);
}

}  // namespace

void Mojaik(int16_t x, int16_t y, const sprites* record, uint8_t block) {
  if (block <= 1) {
    draw_whole(x, y, *record, Put_Spr);
    return;
  }
  Bytes pixels;
  if (!sampled_pixels(*record, pixels)) return;
  const auto width = static_cast<uint16_t>(record->x);
  const auto height = static_cast<uint16_t>(record->y);
  for (uint32_t r = 0; r < height; r += block)
    for (uint32_t c = 0; c < width; c += block) {
      const auto left = static_cast<uint16_t>(x + c);
      pImgFill(_POFF[y + static_cast<int32_t>(r)], left, _VBPL, static_cast<uint16_t>(left + block),
               static_cast<uint16_t>(block + 1), pixels[r * width + c]);
    }
}

void CMojaik(int16_t x, int16_t y, const sprites* record, uint8_t block) {
  if (block <= 1) {
    draw_whole(x, y, *record, CPut_Spr);
    return;
  }
  Bytes pixels;
  if (!sampled_pixels(*record, pixels)) return;
  const auto width = static_cast<uint16_t>(record->x);
  const auto height = static_cast<uint16_t>(record->y);
  // Corners beyond 32767 would wrap round to the far left or top and turn a
  // block into a bar across the window: blocks stop at the edge of the range.
  for (uint32_t r = 0; r < height && y + static_cast<int32_t>(r) <= INT16_MAX; r += block) {
    const int32_t top = y + static_cast<int32_t>(r);
    const int32_t bottom = std::min<int32_t>(top + block, INT16_MAX);
    for (uint32_t c = 0; c < width && x + static_cast<int32_t>(c) <= INT16_MAX; c += block) {
      const int32_t left = x + static_cast<int32_t>(c);
      const int32_t right = std::min<int32_t>(left + block, INT16_MAX);
      CBar(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom), pixels[r * width + c]);
    }
  }
}
