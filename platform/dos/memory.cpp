// Ports, memory and the far heap as the program sees them.
#include "platform/dos.h"

#include <stdexcept>

#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "platform/memory/address_space.h"
#include "platform/memory/far_heap.h"
#include "platform/memory/memory_map.h"

namespace pc {

// Each access is one instruction of the program: it counts its call time.
uint8_t in_byte(uint16_t port) { return counted_call().ports().in8(port); }
void out_byte(uint16_t port, uint8_t value) { counted_call().ports().out8(port, value); }
uint16_t in_word(uint16_t port) { return counted_call().ports().in16(port); }
void out_word(uint16_t port, uint16_t value) { counted_call().ports().out16(port, value); }

// The returned machine is dropped, since counting the call is the whole effect.
void moment() { counted_call(); }

void rep_movsb(FarAddr dst, FarAddr src, uint16_t count) { memory().copy_forward(dst, src, count); }
void rep_movsb_2d(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint16_t width,
                  uint16_t rows) {
  memory().copy_rect(dst, dst_stride, src, src_stride, width, rows);
}
// Reached only after walk_column_at_once has returned false with nothing stored, so the walk
// starts at the column's first byte and covers all count of them.
void detail::copy_column_through_bus(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint16_t count,
                                     bool skip_zero) {
  memory().copy_column(dst, dst_step, src, src_step, count, skip_zero);
}
// fill takes a low and a high byte and repeats the pair; passing value twice makes it a byte fill.
void rep_stosb(FarAddr dst, uint8_t value, uint16_t count) { memory().fill(dst, count, value, value); }
void rep_stosw(FarAddr dst, uint16_t value, uint16_t count) {
  // The length is doubled in 32 bits because 0xFFFF words are 0x1FFFE bytes, too many for a
  // uint16_t. A value of 0x1234 goes in as 0x34, then 0x12.
  memory().fill(dst, uint32_t{count} * 2, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8));
}

uint8_t detail::load8_through_bus(FarAddr a) { return memory().read8(a); }
void detail::store8_through_bus(uint16_t segment, uint16_t offset, uint8_t v) {
  memory().write8(FarAddr{segment, offset}, v);
}

bool far_string(FarPtr<char> text, size_t max_bytes, std::string& out) {
  out.clear();
  // out has already been cleared, so a null pointer leaves the caller an empty string, not its old
  // text.
  if (text.is_null()) return false;
  return read_far_string(memory(), text.addr(), max_bytes, out);
}

void far_copy_in(FarPtr<uint8_t> dst, const void* src, size_t count) { memory().write_block(dst.addr(), src, count); }
void far_copy_out(void* dst, FarPtr<uint8_t> src, size_t count) { memory().read_block(src.addr(), dst, count); }

uint8_t* far_host_bytes(FarPtr<uint8_t> a, size_t count) {
  const uint32_t start = (uint32_t{a.segment()} << 4) + a.offset();
  // Both limits are inclusive: at offset 0xFFF0 a count of 16 still fits the segment, and 17 gives
  // null. The second test keeps the block's end from passing the start of device memory, where a
  // plain host pointer would bypass the bus.
  if (a.is_null() || a.offset() + count > 0x10000 || start + count > AddressSpace::kDeviceBase) return nullptr;
  return memory().raw() + start;
}

size_t far_read(FarPtr<uint8_t> dst, size_t count, std::FILE* stream) {
  uint8_t chunk[4096];
  size_t done = 0;
  while (done < count) {
    // A count of 10000 goes through the buffer as 4096, 4096 and 1808 bytes.
    const size_t want = count - done < sizeof chunk ? count - done : sizeof chunk;
    const size_t got = std::fread(chunk, 1, want, stream);
    // Only the got bytes are stored, so after a short read the rest of the destination keeps its
    // contents.
    memory().write_block(dst.addr().advanced(static_cast<int32_t>(done)), chunk, got);
    done += got;
    // A short fread means end of file or an error; the caller sees it as a result below count.
    if (got < want) break;
  }
  return done;
}

size_t far_write(FarPtr<uint8_t> src, size_t count, std::FILE* stream) {
  uint8_t chunk[4096];
  size_t done = 0;
  while (done < count) {
    const size_t want = count - done < sizeof chunk ? count - done : sizeof chunk;
    memory().read_block(src.addr().advanced(static_cast<int32_t>(done)), chunk, want);
    const size_t put = std::fwrite(chunk, 1, want, stream);
    done += put;
    // done already includes the partial chunk, so the result is what fwrite accepted, not what was
    // read from far memory.
    if (put < want) break;
  }
  return done;
}

FarPtr<uint8_t> far_malloc(uint32_t bytes) { return FarPtr<uint8_t>(far_heap().allocate(bytes)); }
void far_free(FarAddr block) { far_heap().free(block); }
bool far_shrink(FarAddr block, uint32_t bytes) { return far_heap().shrink(block, bytes); }
uint32_t far_core_left() { return far_heap().bytes_free(); }

namespace {
// The data segment's allocations are addresses fixed for the life of the
// process: a reboot clears the memory but keeps where each object lives.
uint32_t g_data_used = 0;
}  // namespace

FarAddr data_segment_alloc(uint16_t bytes) {
  // With 20 bytes used, (20 + 15) & ~15 puts the next object at 32.
  uint32_t start = (g_data_used + 15) & ~15u;  // paragraph-aligned, as the linker aligns far data
  // Checked before g_data_used moves, so a refused request takes no space and a smaller one may
  // still succeed. Space handed out is never given back.
  if (start + bytes > 0x10000) throw std::length_error("data segment full");
  g_data_used = start + bytes;
  return FarAddr{memory_map::kDataSegment, static_cast<uint16_t>(start)};
}

}  // namespace pc
