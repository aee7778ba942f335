// Block copies between any two segment:offset places, byte by byte and in
// ascending order. In video memory with write mode 1 each byte read loads the
// four latches and each byte written stores them: four pixels a byte.
#include "display/display.h"

namespace {

// rep movsb: each byte loaded, then stored, in ascending order.
void copy_bytes(uint16_t src_segment, uint16_t src_offset, uint16_t count, uint16_t dst_segment,
                uint16_t dst_offset) {
  pc::rep_movsb(pc::FarAddr{dst_segment, dst_offset}, pc::FarAddr{src_segment, src_offset}, count);
}

}  // namespace

void mem2DCp(uint16_t src_segment, uint16_t src_offset, uint16_t src_stride, uint16_t width, uint16_t rows,
             uint16_t dst_segment, uint16_t dst_offset, uint16_t dst_stride) {
  if (width == 0 || rows == 0) return;
  // One rep movsb a row, in one call.
  pc::rep_movsb_2d(pc::FarAddr{dst_segment, dst_offset}, dst_stride, pc::FarAddr{src_segment, src_offset},
                   src_stride, width, rows);
}

void memCopy(uint16_t src_segment, uint16_t src_offset, uint16_t count, uint16_t dst_segment,
             uint16_t dst_offset) {
  if (count == 0) return;
  copy_bytes(src_segment, src_offset, count, dst_segment, dst_offset);
}

void memtomem(uint16_t dst_segment, uint16_t dst_offset, uint16_t count, uint16_t src_segment,
              uint16_t src_offset) {
  copy_bytes(src_segment, src_offset, count, dst_segment, dst_offset);
}

void SMem_Copy(pc::FarPtr<uint8_t> dst, pc::FarPtr<uint8_t> src, uint16_t count) {
  memtomem(dst.segment(), dst.offset(), count, src.segment(), src.offset());
}
