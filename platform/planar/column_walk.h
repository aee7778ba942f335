#pragma once
// A planar blitter's column walk from RAM into the planar device's cells:
// the loop both the bus and the program's inline door run, storing through
// the fast path's kinds.

#include <cstddef>
#include <cstdint>

#include "platform/planar/fast_path.h"

namespace pc {

// Whether count offsets from start, step apart inside a 64 KiB segment, stay
// in it without wrapping, taking a step above 7FFFh as the step back it also
// is (a walk up the screen or back along a row): then delta is the step as a
// signed distance.
inline bool walks_straight(uint16_t start, uint16_t step, uint32_t count, ptrdiff_t& delta) {
  delta = step < 0x8000 ? ptrdiff_t{step} : ptrdiff_t{step} - 0x10000;
  const int64_t last = int64_t{start} + int64_t{count - 1} * delta;
  return last >= 0 && last <= 0xFFFF;
}

// The straight part of walk_column: pixel i from in[i * in_step] to
// out[i * out_step], four pixels a pass, the loads of a pass first.
template <bool kSkipZero, class Cell, class Store>
[[gnu::always_inline]] inline void walk_straight_column(Cell* out, ptrdiff_t out_step, const uint8_t* in, ptrdiff_t in_step, uint32_t count,
                          Store store) {
  const auto put = [&](Cell& cell, uint8_t v) {
    if (!kSkipZero || v != 0) store(cell, v);
  };
  const ptrdiff_t in2 = 2 * in_step, in3 = 3 * in_step, out2 = 2 * out_step, out3 = 3 * out_step;
  ptrdiff_t i = 0;
  for (; i + 4 <= static_cast<ptrdiff_t>(count); i += 4, in += 2 * in2, out += 2 * out2) {
    const uint8_t v0 = in[0], v1 = in[in_step], v2 = in[in2], v3 = in[in3];
    put(out[0], v0);
    put(out[out_step], v1);
    put(out[out2], v2);
    put(out[out3], v3);
    if (i + 4 == static_cast<ptrdiff_t>(count)) return;  // the pointers go no further than the last pixel
  }
  for (ptrdiff_t k = 0; i + k < static_cast<ptrdiff_t>(count); ++k) put(out[k * out_step], in[k * in_step]);
}

// count times: the byte at ram[src_base + from] (with skip_zero, only when it
// is not 0) given to store with cells[to * cell_step], then from steps by
// src_step and to by dst_step, each wrapping inside its segment. The source
// is RAM and the destination the device's cells, so loads may go first.
template <class Cell, class Store>
[[gnu::always_inline]] inline void walk_column(Cell* cells, size_t cell_step, const uint8_t* ram, uint32_t src_base, uint16_t from,
                 uint16_t src_step, uint16_t to, uint16_t dst_step, uint32_t count, bool skip_zero, Store store) {
  if (count == 0) return;
  ptrdiff_t in_step, out_step;
  if (walks_straight(from, src_step, count, in_step) && walks_straight(to, dst_step, count, out_step)) {
    const uint8_t* in = ram + src_base + from;
    Cell* out = cells + size_t{to} * cell_step;
    out_step *= static_cast<ptrdiff_t>(cell_step);
    if (skip_zero) walk_straight_column<true>(out, out_step, in, in_step, count, store);
    else walk_straight_column<false>(out, out_step, in, in_step, count, store);
    return;
  }
  for (uint32_t i = 0; i < count; ++i, from = static_cast<uint16_t>(from + src_step),
                to = static_cast<uint16_t>(to + dst_step)) {
    const uint8_t v = ram[src_base + from];
    if (!skip_zero || v != 0) store(cells[size_t{to} * cell_step], v);
  }
}

// walk_column into one plane: plane points at the plane's byte of cell 0,
// and a cell is four bytes.
[[gnu::always_inline]] inline void walk_into_plane(uint8_t* plane, const uint8_t* ram, uint32_t src_base, uint16_t from, uint16_t src_step,
                            uint16_t to, uint16_t dst_step, uint32_t count, bool skip_zero) {
  walk_column(plane, 4, ram, src_base, from, src_step, to, dst_step, count, skip_zero,
              [](uint8_t& byte, uint8_t v) { byte = v; });
}

// walk_column through the fast path as it stands, in the kinds that store
// without the full datapath (AllPlanes, OnePlane, Select): false, having done
// nothing, in any other. The fast path is read once: the stores change no
// register, and loads of RAM no latch.
bool walk_column_by_kind(const PlanarFastPath& fast, const uint8_t* ram, uint32_t src_base, uint16_t from,
                         uint16_t src_step, uint16_t to, uint16_t dst_step, uint32_t count, bool skip_zero);

}  // namespace pc
