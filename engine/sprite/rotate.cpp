// The rotated blitter: a linear image turned by whole degrees about its
// centre, drawn backwards from the screen. The box that holds the turned
// image is walked column by column; the matching source position moves by
// fixed-point accumulators fed from the sine table, in units of 8192 (one
// source pixel), with no multiplication or division per pixel. Each column
// walks only the rows whose source position lies in the image, found once a
// column from the same accumulator arithmetic, so it draws exactly what the
// walk of the whole column would.
#include <cstdint>
#include <vector>

#include "display/display.h"
#include "sprite/sprite.h"

const uint16_t SIN_TABLE[91] = {
    0, 143, 286, 429, 571, 714, 856, 998, 1140, 1282,
    1423, 1563, 1703, 1843, 1982, 2120, 2258, 2395, 2531, 2667,
    2802, 2936, 3069, 3201, 3332, 3462, 3591, 3719, 3846, 3972,
    4096, 4219, 4341, 4462, 4581, 4699, 4815, 4930, 5043, 5155,
    5266, 5374, 5482, 5587, 5691, 5793, 5893, 5991, 6088, 6183,
    6275, 6366, 6455, 6542, 6627, 6710, 6791, 6870, 6947, 7022,
    7094, 7165, 7233, 7299, 7363, 7424, 7484, 7541, 7595, 7648,
    7698, 7746, 7791, 7834, 7875, 7913, 7949, 7982, 8013, 8041,
    8068, 8091, 8112, 8131, 8147, 8161, 8172, 8181, 8187, 8191,
    8192,
};

namespace {

constexpr uint16_t kUnit = 8192;         // one source pixel in the accumulators
constexpr int32_t kScaleShift = 5;       // the scale is in 1/32
constexpr int32_t kBaseScale = 8;        // angles 0..15 draw at 8/32
constexpr int32_t kDegreesPerScale = 16;
constexpr int32_t kLargestProduct = 32767;
constexpr uint16_t kScratchRows = 400;

// A column of colours on its way to the screen.
pc::FarArray<uint8_t, kScratchRows> column_scratch;

// |cos a| and |sin a| in 1/8192, and the signs of cos a and sin a.
struct Turn {
  uint16_t c, s;
  int32_t sx, sy;
};

Turn turn_of(int32_t a) {
  if (a <= 90) return {SIN_TABLE[90 - a], SIN_TABLE[a], 1, 1};
  if (a <= 180) return {SIN_TABLE[a - 90], SIN_TABLE[180 - a], -1, 1};
  if (a <= 270) return {SIN_TABLE[270 - a], SIN_TABLE[a - 180], -1, -1};
  return {SIN_TABLE[a - 270], SIN_TABLE[360 - a], 1, -1};
}

// Rows first..last of a column; empty when first > last.
struct Span {
  int32_t first = 1, last = 0;
  bool empty() const { return first > last; }
};

Span within(Span a, Span b) { return {a.first > b.first ? a.first : b.first, a.last < b.last ? a.last : b.last}; }

// The rows j >= 0 at which floor(j * step / 8192) lies in low..high.
Span steps_into(int32_t low, int32_t high, uint16_t step) {
  constexpr int32_t kAll = INT32_MAX;
  if (low > high || high < 0) return {};
  if (step == 0) return low <= 0 ? Span{0, kAll} : Span{};
  const int64_t first = low <= 0 ? 0 : (int64_t{low} * kUnit + step - 1) / step;
  const int64_t last = ((int64_t{high} + 1) * kUnit - 1) / step;
  return {static_cast<int32_t>(first), static_cast<int32_t>(last < kAll ? last : kAll)};
}

// Row starts of the current page for rows first..first + count - 1, read
// from _POFF in one transfer.
std::vector<uint16_t> row_starts(int32_t first, int32_t count) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
  pc::far_copy_out(bytes.data(), (_POFF + first).as<uint8_t>(), bytes.size());
  std::vector<uint16_t> starts(static_cast<size_t>(count));
  for (size_t r = 0; r < starts.size(); ++r)
    starts[r] = util::word_at(bytes.data() + 2 * r);
  return starts;
}

}  // namespace

void Rot_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, int16_t angle) {
  if (angle < 0 || xs == 0 || ys == 0) return;
  // The box and the start position come from 16-bit products of up to
  // 64 x (xs + ys); past that they would be wild, so nothing is drawn.
  if (64 * (int32_t{xs} + ys) > kLargestProduct) return;
  const int32_t scale = angle / kDegreesPerScale + kBaseScale;
  const Turn turn = turn_of(angle % 360);
  const int32_t c64 = turn.c >> 7, s64 = turn.s >> 7;  // |cos|, |sin| in 1/64

  // The box of the turned image at scale 32/32, and the source position of
  // its top-left corner, such that the box's centre is the image's centre.
  int32_t box_width = ((c64 * xs) >> 6) + ((s64 * ys) >> 6);
  int32_t box_height = ((s64 * xs) >> 6) + ((c64 * ys) >> 6);
  const int32_t u0 = (xs - turn.sx * ((c64 * box_width) >> 6) + turn.sy * ((s64 * box_height) >> 6)) / 2;
  const int32_t v0 = (ys - turn.sy * ((s64 * box_width) >> 6) - turn.sx * ((c64 * box_height) >> 6)) / 2;

  // A larger scale: a larger box walked with smaller steps.
  if (box_width * scale > kLargestProduct || box_height * scale > kLargestProduct) return;
  box_width = (box_width * scale) >> kScaleShift;
  box_height = (box_height * scale) >> kScaleShift;
  const auto cstep = static_cast<uint16_t>(turn.c / scale * 32);
  const auto sstep = static_cast<uint16_t>(turn.s / scale * 32);

  const int32_t left = x - box_width / 2, top = y - box_height / 2;
  if (left + box_width > _XR) box_width = _XR + 1 - left;
  if (top + box_height > _YR) box_height = _YR + 1 - top;
  if (box_width <= 0 || box_height <= 0) return;
  // Rows above _YL are walked but not drawn; the walk itself stays as it is,
  // so clipping only leaves pixels out.
  const int32_t first_row = top > _YL ? 0 : _YL - top;
  if (first_row >= box_height) return;
  const std::vector<uint16_t> starts = row_starts(top + first_row, box_height - first_row);

  // The image on the host for the walk's reads, in one transfer.
  const auto width = static_cast<int32_t>(xs), height = static_cast<int32_t>(ys);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  pc::far_copy_out(pixels.data(), image, pixels.size());

  const bool read_first = LogicFlag != 0;
  // Rows _VBPL apart, as Set_Xy lays them out, and no reads before the
  // stores: a column can go to the screen in one copy.
  bool evenly_spaced = true;
  for (size_t r = 1; r < starts.size(); ++r)
    evenly_spaced = evenly_spaced && starts[r] == static_cast<uint16_t>(starts[r - 1] + _VBPL);
  const bool staged = evenly_spaced && !read_first;
  std::vector<uint8_t> column(starts.size());
  bool index_written = false;
  int32_t uc = u0, vc = v0;
  uint16_t column_u_error = 0, column_v_error = 0;
  for (int32_t i = 0; i < box_width; ++i) {
    const int32_t screen_x = left + i;
    // The rows of this column whose source position lies inside the image:
    // after j rows U has moved by floor(j * sstep / 8192) against sy and V by
    // floor(j * cstep / 8192) along sx. The walk outside them draws nothing.
    const Span rows = screen_x < _XL ? Span{}
                                     : within(within(steps_into(turn.sy > 0 ? uc - width + 1 : -uc,
                                                                turn.sy > 0 ? uc : width - 1 - uc, sstep),
                                                     steps_into(turn.sx > 0 ? -vc : vc - height + 1,
                                                                turn.sx > 0 ? height - 1 - vc : vc, cstep)),
                                              Span{first_row, box_height - 1});
    if (!rows.empty()) {
      const auto xpos = static_cast<uint16_t>(screen_x);
      const auto column_byte = static_cast<uint16_t>(xpos >> 2);
      const uint32_t u_moved = static_cast<uint32_t>(rows.first) * sstep;
      const uint32_t v_moved = static_cast<uint32_t>(rows.first) * cstep;
      uint32_t u_error = u_moved % kUnit, v_error = v_moved % kUnit;
      const int32_t u = uc - turn.sy * static_cast<int32_t>(u_moved / kUnit);
      const int32_t v = vc + turn.sx * static_cast<int32_t>(v_moved / kUnit);
      // The source offset of (U, V), kept beside the accumulators: -sy per U
      // step, sx * xs per V step.
      int32_t at = v * width + u;
      const int32_t u_step = -turn.sy, v_step = turn.sx * width;
      // The column's source bytes, top to bottom.
      const auto count = static_cast<size_t>(rows.last - rows.first + 1);
      bool any = false;
      for (size_t k = 0; k < count; ++k) {
        const uint8_t colour = pixels[static_cast<size_t>(at)];
        column[k] = colour;
        any |= colour != 0;
        for (u_error += sstep; u_error >= kUnit; u_error -= kUnit) at += u_step;
        for (v_error += cstep; v_error >= kUnit; v_error -= kUnit) at += v_step;
      }
      if (any) {
        // One Map Mask write per screen column that draws, so the mask is
        // left on the plane of the last pixel drawn.
        if (!index_written) pc::out_byte(vga::kSequencerIndex, vga::kSeqMapMask);
        pc::out_byte(vga::kSequencerData, PlaneColumn::mask_of(xpos));
        index_written = true;
        const size_t first = static_cast<size_t>(rows.first - first_row);
        if (staged) {
          // Through the scratch block, one column copy of the platform a piece.
          for (size_t done = 0; done < count; done += kScratchRows) {
            const size_t piece = count - done < kScratchRows ? count - done : kScratchRows;
            pc::far_copy_in(column_scratch, column.data() + done, piece);
            pc::copy_column_nonzero(pc::FarAddr{_VRAMSEG, static_cast<uint16_t>(starts[first + done] + column_byte)},
                                    _VBPL, column_scratch.ptr().addr(), 1, static_cast<uint16_t>(piece));
          }
        } else {
          for (size_t k = 0; k < count; ++k) {
            if (column[k] == 0) continue;
            const auto to = static_cast<uint16_t>(starts[first + k] + column_byte);
            if (read_first) pc::peek_byte(_VRAMSEG, to);  // loads the latches with the old pixels
            pc::poke_byte(_VRAMSEG, to, column[k]);
          }
        }
      }
    }
    for (column_u_error = static_cast<uint16_t>(column_u_error + cstep); column_u_error >= kUnit;
         column_u_error -= kUnit)
      uc += turn.sx;
    for (column_v_error = static_cast<uint16_t>(column_v_error + sstep); column_v_error >= kUnit;
         column_v_error -= kUnit)
      vc += turn.sy;
  }
}
