// The zoomed blitter: nearest-neighbour scaling by error accumulators, in the
// four modes that keep the axes (as stored, mirrored, upside down, half turn),
// and its clipped front end.
//
// Along each axis destination pixel i shows source pixel i * source / dest:
// an accumulator gains `source` per destination pixel and the source moves
// one pixel each time it passes `dest`. The screen is walked column by column
// with the plane stepping of the planar blitter, so the Map Mask is written
// once per screen column.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>

#include "display/display.h"
#include "sprite/sprite.h"

namespace {

constexpr uint8_t kOpaque = 1;
constexpr uint8_t kMirrorColumns = 0x01;
constexpr uint8_t kMirrorRows = 0x02;
constexpr uint8_t kModes = 4;
constexpr int32_t kUnitShift = 5;  // zoom factors are in 1/32
constexpr int32_t kLargestProduct = 32767;

// One axis of the walk: `count` destination pixels, source : dest the
// sampling ratio; the accumulator starts at 0. It is 32-bit, so no ratio of
// 16-bit sizes overflows it.
struct Axis {
  uint16_t count;
  uint32_t source;
  uint32_t dest;
};

// Steps of a source position per destination pixel: whole pixels, then one
// more when the accumulator passes dest. No division in the loops.
struct Stepper {
  uint16_t whole;   // whole source pixels per destination pixel, as an offset
  uint16_t single;  // one source pixel, as an offset
  uint32_t rest;    // source % dest
  uint32_t dest;
};

Stepper stepper_of(const Axis& axis, uint16_t pixel) {
  return {static_cast<uint16_t>(axis.source / axis.dest * pixel), pixel, axis.source % axis.dest, axis.dest};
}

// A screen column as a few interleaved runs. Destination rows j, j + period,
// j + 2 period, ... show source rows that advance by the same number each
// time (period = dest / gcd(source, dest)), so each run is one column copy of
// the platform. Every byte of the column is stored once either way, so the
// order of the stores does not show.
constexpr uint32_t kMostRuns = 8;
constexpr uint32_t kShortestRun = 4;

struct Run {
  uint16_t to;    // from the column's top byte
  uint16_t from;  // from the column's first source pixel
  uint16_t count;
};

struct ColumnRuns {
  std::array<Run, kMostRuns> runs;
  uint32_t count;
  uint16_t to_step, from_step;
};

std::optional<ColumnRuns> runs_of(const Axis& down, uint16_t row_pixel, uint16_t vbpl) {
  const uint32_t common = std::gcd(down.source, down.dest);
  const uint32_t period = down.dest / common;
  if (period > kMostRuns || down.count < period * kShortestRun) return std::nullopt;
  // A column that wraps round the segment onto itself stores some bytes
  // twice, and then the order matters.
  if (uint32_t{down.count} * vbpl > 0x10000) return std::nullopt;
  ColumnRuns c{};
  c.count = period;
  c.to_step = static_cast<uint16_t>(period * vbpl);
  c.from_step = static_cast<uint16_t>(down.source / common * row_pixel);
  for (uint32_t r = 0; r < period; ++r) {
    const uint32_t source_rows = r * down.source / down.dest;
    c.runs[r] = {static_cast<uint16_t>(r * vbpl), static_cast<uint16_t>(source_rows * row_pixel),
                 static_cast<uint16_t>((down.count - r + period - 1) / period)};
  }
  return c;
}

// Draws from `start`, the source offset of the pixel that the top-left
// destination pixel shows. column_pixel and row_pixel are the source offsets
// of one step in the walk's direction (+-1, +-sbpl).
void zoom_walk(uint16_t sseg, uint16_t start, uint16_t column_pixel, uint16_t row_pixel, const Axis across,
               const Axis down, uint16_t offOfY, uint16_t XPos, uint16_t vbpl, bool opaque) {
  // Locals all, so that no store of the loops makes them be read again.
  const Stepper column_step = stepper_of(across, column_pixel);
  const Stepper row_step = stepper_of(down, row_pixel);
  const uint16_t columns = across.count, rows = down.count;
  PlaneColumn at(offOfY, XPos);
  uint16_t column_start = start;
  uint32_t column_error = 0;
  const std::optional<ColumnRuns> plan = runs_of(down, row_pixel, vbpl);
  for (uint16_t column = 0; column < columns; ++column) {
    if (plan) {
      for (uint32_t r = 0; r < plan->count; ++r) {
        const Run& run = plan->runs[r];
        const pc::FarAddr to{_VRAMSEG, static_cast<uint16_t>(at.byte + run.to)};
        const pc::FarAddr from{sseg, static_cast<uint16_t>(column_start + run.from)};
        if (opaque) pc::copy_column(to, plan->to_step, from, plan->from_step, run.count);
        else pc::copy_column_nonzero(to, plan->to_step, from, plan->from_step, run.count);
      }
    } else {
      uint16_t from = column_start, to = at.byte;
      uint32_t error = 0;
      for (uint16_t row = 0; row < rows; ++row, to = static_cast<uint16_t>(to + vbpl)) {
        const uint8_t colour = pc::peek_byte(sseg, from);
        if (opaque || colour != 0) pc::poke_byte(_VRAMSEG, to, colour);
        from = static_cast<uint16_t>(from + row_step.whole);
        error += row_step.rest;
        if (error >= row_step.dest) {
          error -= row_step.dest;
          from = static_cast<uint16_t>(from + row_step.single);
        }
      }
    }
    at.next();
    pc::out_byte(vga::kSequencerData, at.mask);
    column_start = static_cast<uint16_t>(column_start + column_step.whole);
    column_error += column_step.rest;
    if (column_error >= column_step.dest) {
      column_error -= column_step.dest;
      column_start = static_cast<uint16_t>(column_start + column_step.single);
    }
  }
}

// The Map Mask for the first column, written before the mode is looked at.
void select_first_plane(uint16_t XPos) {
  pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
  pc::out_byte(vga::kSequencerData, PlaneColumn::mask_of(XPos));
}

uint16_t minus(uint16_t step) { return static_cast<uint16_t>(-step); }

}  // namespace

void pZoomSpr0123(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t sxs, uint16_t sys, uint16_t offOfY,
                  uint16_t XPos, uint16_t vbpl, uint16_t dxs, uint16_t dys, uint16_t mode, uint16_t copyMode) {
  // A destination size of 0 (or a negative one, as the signed accumulator
  // tests read it) would never end the original's accumulator loops; an empty
  // source has no pixel to show.
  if (static_cast<int16_t>(dxs) < 1 || static_cast<int16_t>(dys) < 1 || sxs == 0 || sys == 0) return;
  select_first_plane(XPos);
  const uint8_t orientation = static_cast<uint8_t>(mode);
  if (orientation >= kModes) return;
  const bool mirrored = (orientation & kMirrorColumns) != 0, upside_down = (orientation & kMirrorRows) != 0;
  const uint16_t column = mirrored ? static_cast<uint16_t>(sxs - 1) : 0;
  const uint16_t row = upside_down ? static_cast<uint16_t>(sys - 1) : 0;
  const auto start = static_cast<uint16_t>(soff + row * sbpl + column);
  zoom_walk(sseg, start, mirrored ? minus(1) : 1, upside_down ? minus(sbpl) : sbpl, {dxs, sxs, dxs},
            {dys, sys, dys}, offOfY, XPos, vbpl, static_cast<uint8_t>(copyMode) == kOpaque);
}

void ZSpr_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, int16_t zx, int16_t zy,
               uint16_t mode) {
  if (zx <= 0 || zy <= 0) return;
  // The sizes come from 16-bit products; one that does not fit would give a
  // size that has nothing to do with the factor.
  const int32_t width_product = int32_t{xs} * zx, height_product = int32_t{ys} * zy;
  if (width_product > kLargestProduct || height_product > kLargestProduct) return;
  const int32_t dw = width_product >> kUnitShift, dh = height_product >> kUnitShift;
  // In 32 bits, so that no position near the ends of the 16-bit range wraps.
  const int32_t x0 = x > _XL ? x : _XL, y0 = y > _YL ? y : _YL;
  const int32_t right = x + dw - 1 < _XR ? x + dw - 1 : _XR;
  const int32_t bottom = y + dh - 1 < _YR ? y + dh - 1 : _YR;
  const int32_t cols = right - x0 + 1, rows = bottom - y0 + 1;
  if (cols <= 0 || rows <= 0) return;

  // The screen pixels cut off before the visible part, in the mode's reading
  // direction, and the source part that remains: the core then samples it
  // afresh from the clipped edge, at srcCols : cols and srcRows : rows.
  const bool mirrored = (mode & kMirrorColumns) != 0, upside_down = (mode & kMirrorRows) != 0;
  const int32_t skip_x = mirrored ? x + dw - cols - x0 : x0 - x;
  const int32_t skip_y = upside_down ? y + dh - rows - y0 : y0 - y;
  const int32_t col_skip = int32_t{xs} * skip_x / dw, row_skip = int32_t{ys} * skip_y / dh;
  // A strip thinner than one zoomed source pixel has no whole source column
  // (or row) of its own: it shows the one it starts at, col_skip (row_skip),
  // which lies inside the image, where the core would start a column (row)
  // before it in a direction read backwards.
  const int32_t src_cols = std::max<int32_t>(int32_t{xs} * cols / dw, 1);
  const int32_t src_rows = std::max<int32_t>(int32_t{ys} * rows / dh, 1);
  const auto offset = static_cast<uint16_t>(row_skip * xs + col_skip);
  pZoomSpr0123(image.segment(), static_cast<uint16_t>(image.offset() + offset), xs, static_cast<uint16_t>(src_cols),
               static_cast<uint16_t>(src_rows), _POFF[static_cast<int16_t>(y0)], static_cast<uint16_t>(x0), _VBPL,
               static_cast<uint16_t>(cols), static_cast<uint16_t>(rows), mode, COPY_MODE);
}
