#pragma once
// A planar blitter's column walk from RAM into one plane of the planar
// device's cells: the loop both the bus and the program's inline door run.

#include <cstddef>
#include <cstdint>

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

// count times: the byte at ram[src_base + from] (with skip_zero, only when it
// is not 0) into the plane's byte of cell `to`, then from steps by src_step
// and to by dst_step, each wrapping inside its segment. plane points at the
// plane's byte of cell 0; a cell is four bytes.
inline void walk_into_plane(uint8_t* plane, const uint8_t* ram, uint32_t src_base, uint16_t from, uint16_t src_step,
                            uint16_t to, uint16_t dst_step, uint32_t count, bool skip_zero) {
  if (count == 0) return;
  ptrdiff_t in_step, out_step;
  if (walks_straight(from, src_step, count, in_step) && walks_straight(to, dst_step, count, out_step)) {
    const uint8_t* in = ram + src_base + from;
    uint8_t* out = plane + size_t{to} * 4;
    out_step *= 4;
    // Four pixels a pass: the source is RAM and the destination the planes,
    // so the loads may go first.
    const ptrdiff_t in2 = 2 * in_step, in3 = 3 * in_step, out2 = 2 * out_step, out3 = 3 * out_step;
    ptrdiff_t i = 0;
    if (skip_zero) {
      for (; i + 4 <= ptrdiff_t{count}; i += 4, in += 2 * in2, out += 2 * out2) {
        const uint8_t v0 = in[0], v1 = in[in_step], v2 = in[in2], v3 = in[in3];
        if (v0) out[0] = v0;
        if (v1) out[out_step] = v1;
        if (v2) out[out2] = v2;
        if (v3) out[out3] = v3;
        if (i + 4 == ptrdiff_t{count}) return;  // the pointers go no further than the last pixel
      }
      for (ptrdiff_t k = 0; i + k < ptrdiff_t{count}; ++k)
        if (const uint8_t v = in[k * in_step]) out[k * out_step] = v;
    } else {
      for (; i + 4 <= ptrdiff_t{count}; i += 4, in += 2 * in2, out += 2 * out2) {
        const uint8_t v0 = in[0], v1 = in[in_step], v2 = in[in2], v3 = in[in3];
        out[0] = v0;
        out[out_step] = v1;
        out[out2] = v2;
        out[out3] = v3;
        if (i + 4 == ptrdiff_t{count}) return;
      }
      for (ptrdiff_t k = 0; i + k < ptrdiff_t{count}; ++k) out[k * out_step] = in[k * in_step];
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i, from = static_cast<uint16_t>(from + src_step),
                to = static_cast<uint16_t>(to + dst_step)) {
    const uint8_t v = ram[src_base + from];
    if (!skip_zero || v != 0) plane[size_t{to} * 4] = v;
  }
}

}  // namespace pc
