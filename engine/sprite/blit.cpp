// The planar blitter: a linear image onto the unchained screen in eight
// orientations, its clipped front end, and the grab back into memory.
//
// The screen is walked column by column, so the plane register is written
// once a column (PlaneColumn keeps the mask and the byte). Offsets are 16-bit
// and wrap, as the registers of the original do.
#include "display/display.h"
#include "sprite/sprite.h"

uint8_t COPY_MODE = 0;
const uint8_t MODE_FLIP[8] = {0, 2, 1, 3, 2, 3, 0, 1};

namespace {

constexpr uint8_t kOpaque = 1;
constexpr uint8_t kAxesExchanged = 0x04;  // modes 4..7
constexpr uint8_t kFlipColumns = 0x02;    // MODE_FLIP bits
constexpr uint8_t kFlipRows = 0x01;

// Where the walk starts in the source and how it steps: down each screen
// column, and from one screen column to the next.
struct Walk {
  uint16_t start;
  uint16_t down;
  uint16_t across;
};

Walk walk_of(uint8_t mode, uint16_t soff, uint16_t sbpl, uint16_t xs, uint16_t ys) {
  const auto at = [&](uint16_t column, uint16_t row) { return static_cast<uint16_t>(soff + row * sbpl + column); };
  const auto minus = [](uint16_t step) { return static_cast<uint16_t>(-step); };
  const uint16_t last_column = static_cast<uint16_t>(xs - 1), last_row = static_cast<uint16_t>(ys - 1);
  switch (mode) {
    case 0: return {at(0, 0), sbpl, 1};
    case 1: return {at(last_column, 0), sbpl, minus(1)};
    case 2: return {at(0, last_row), minus(sbpl), 1};
    case 3: return {at(last_column, last_row), minus(sbpl), minus(1)};
    case 4: return {at(last_column, 0), minus(1), sbpl};
    case 5: return {at(last_column, last_row), minus(1), minus(sbpl)};
    case 6: return {at(0, 0), 1, sbpl};
    default: return {at(0, last_row), 1, minus(sbpl)};
  }
}

}  // namespace

void pSprCp0_7(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t xs, uint16_t ys, uint16_t offOfY,
               uint16_t XPos, uint16_t vbpl, uint16_t mode, uint16_t copyMode) {
  if (xs == 0 || ys == 0) return;
  PlaneColumn at(offOfY, XPos);
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  pc::out_byte(vga::kSequencerData, at.mask);
  const uint8_t orientation = static_cast<uint8_t>(mode);
  if (orientation > 7) return;

  const bool turned = (orientation & kAxesExchanged) != 0;
  const uint16_t columns = turned ? ys : xs;
  const uint16_t rows = turned ? xs : ys;
  const Walk walk = walk_of(orientation, soff, sbpl, xs, ys);
  const bool opaque = static_cast<uint8_t>(copyMode) == kOpaque;
  uint16_t column_start = walk.start;
  for (uint16_t column = 0; column < columns; ++column) {
    // One screen column: a load, the copy test and at most one store a row.
    const pc::FarAddr to{_VRAMSEG, at.byte}, from{sseg, column_start};
    if (opaque) pc::copy_column(to, vbpl, from, walk.down, rows);
    else pc::copy_column_nonzero(to, vbpl, from, walk.down, rows);
    at.next();
    pc::out_byte(vga::kSequencerData, at.mask);
    column_start = static_cast<uint16_t>(column_start + walk.across);
  }
}

void Spr_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, uint16_t mode) {
  const uint8_t orientation = static_cast<uint8_t>(mode);
  const bool turned = (orientation & kAxesExchanged) != 0;
  const int16_t x0 = x > _XL ? x : _XL;
  const int16_t y0 = y > _YL ? y : _YL;
  const auto width = static_cast<int16_t>(turned ? ys : xs);
  const auto height = static_cast<int16_t>(turned ? xs : ys);
  const auto right = static_cast<int16_t>(x + width - 1);
  const auto bottom = static_cast<int16_t>(y + height - 1);
  const auto cols = static_cast<int16_t>((right < _XR ? right : _XR) - x0 + 1);
  const auto rows = static_cast<int16_t>((bottom < _YR ? bottom : _YR) - y0 + 1);
  if (cols <= 0 || rows <= 0) return;

  const uint16_t nxs = static_cast<uint16_t>(turned ? rows : cols);
  const uint16_t nys = static_cast<uint16_t>(turned ? cols : rows);
  const auto left = static_cast<uint16_t>(x0 - x);
  const auto top = static_cast<uint16_t>(y0 - y);
  uint16_t column_skip = turned ? top : left;
  uint16_t row_skip = turned ? left : top;
  const uint8_t flip = orientation < 8 ? MODE_FLIP[orientation] : 0;
  // A mode that reads the source backwards loses its clipped pixels at the
  // other end of the source.
  if (flip & kFlipColumns) column_skip = static_cast<uint16_t>(xs - nxs - column_skip);
  if (flip & kFlipRows) row_skip = static_cast<uint16_t>(ys - nys - row_skip);
  const auto skip = static_cast<uint16_t>(row_skip * xs + column_skip);
  pSprCp0_7(image.segment(), static_cast<uint16_t>(image.offset() + skip), xs, nxs, nys, _POFF[y0],
            static_cast<uint16_t>(x0), _VBPL, mode, COPY_MODE);
}

void GetImg(uint16_t offOfY, uint16_t XPos, uint16_t vbpl, uint16_t xs, uint16_t ys, uint16_t dseg, uint16_t doff,
            uint16_t dbpl) {
  if (xs == 0 || ys == 0) return;
  uint16_t column_byte = static_cast<uint16_t>(offOfY + (XPos >> 2));
  uint8_t plane = XPos & 3;
  pc::out_byte(vga::kGraphicsIndex, vga::kGcReadMapSelect);
  pc::out_byte(vga::kGraphicsData, plane);
  for (uint16_t column = 0; column < xs; ++column) {
    pc::copy_column(pc::FarAddr{dseg, static_cast<uint16_t>(doff + column)}, dbpl, pc::FarAddr{_VRAMSEG, column_byte},
                    vbpl, ys);
    plane = (plane + 1) & 3;
    pc::out_byte(vga::kGraphicsData, plane);
    if (plane == 0) ++column_byte;
  }
}
