/*
 * Chooses the store for a whole column once, from the write kind, and then runs the shared walking
 * loop with it. Bits that do not come from the source byte come from the latches, and planes
 * outside the write mask keep their contents.
 */
#include "platform/planar/column_walk.h"

#include "platform/planar/datapath.h"

namespace pc {

bool walk_column_by_kind(const PlanarFastPath& fast, const uint8_t* ram, uint32_t src_base, uint16_t from,
                         uint16_t src_step, uint16_t to, uint16_t dst_step, uint32_t count, bool skip_zero) {
  using Write = PlanarFastPath::Write;
  // Refuses before any cell is touched, so the caller can still do the whole column another way.
  if (fast.write_kind != Write::AllPlanes && fast.write_kind != Write::OnePlane && fast.write_kind != Write::Select)
    return false;
  // Copies, so that the loops need not read the fast path again after each
  // store into the cells.
  const uint32_t select = fast.select;
  const uint32_t planes = fast.write_planes;
  const uint32_t latches = fast.memory->latches;
  uint32_t* const cells = fast.memory->cells;
  switch (fast.write_kind) {
    case Write::AllPlanes:
      walk_column(cells, 1, ram, src_base, from, src_step, to, dst_step, count, skip_zero,
                  [select, latches](uint32_t& cell, uint8_t v) { cell = through_bit_mask(spread(v), latches, select); });
      return true;
    case Write::OnePlane:
      // Offsetting the base by the plane's byte lets the walk store single bytes four apart, with
      // no latches or masks involved.
      walk_into_plane(plane_bytes(*fast.memory) + fast.one_plane_byte, ram, src_base, from, src_step, to, dst_step,
                      count, skip_zero);
      return true;
    default:
      // The source byte still matters here when skip_zero is set, since a zero leaves its cell
      // alone.
      if ((select & planes) == 0) {
        // Nothing of the byte is stored (write mode 1): the latches go in.
        walk_column(cells, 1, ram, src_base, from, src_step, to, dst_step, count, skip_zero,
                    [planes, latches](uint32_t& cell, uint8_t) { cell = store_planes(cell, latches, planes); });
      } else {
        walk_column(cells, 1, ram, src_base, from, src_step, to, dst_step, count, skip_zero,
                    [select, planes, latches](uint32_t& cell, uint8_t v) {
                      // With select 0F0F0F0Fh, planes 000000FFh, latches 0 and v FFh, the cell's
                      // low byte becomes 0Fh and the other three stay.
                      cell = store_planes(cell, through_bit_mask(spread(v), latches, select), planes);
                    });
      }
      return true;
  }
}

}  // namespace pc
