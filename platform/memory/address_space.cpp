#include "platform/memory/address_space.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/memory/forward_copy.h"
#include "platform/planar/column_walk.h"

namespace pc {

namespace {

// Bytes from `linear` up to the next address where what answers the bus may
// change: the device area's windows (A0000, B0000, B8000), its end, the ROM and
// the top of the address space. A run that stays below such an edge is all
// RAM, all ROM or all one kind of device window, with consecutive addresses.
uint32_t run_to_edge(uint32_t linear) {
  static constexpr uint32_t kEdges[] = {0xA0000, 0xB0000, 0xB8000, 0xC0000, 0xF0000, 0x100000};
  for (uint32_t edge : kEdges)
    if (linear < edge) return edge - linear;
  return 0x100000 - linear;
}

// The longest run from a that neither wraps its offset nor crosses an edge.
uint32_t run_from(FarAddr a) { return std::min<uint32_t>(0x10000u - a.offset, run_to_edge(a.linear())); }

}  // namespace

MemoryMappedDevice::~MemoryMappedDevice() {
  if (bus_) bus_->attach_device(nullptr);
}

void MemoryMappedDevice::move_fast_path(PlanarFastPath* where) {
  if (!where) where = &own_fast_path_;
  if (where == fast_path_) return;
  *where = *fast_path_;
  if (own_planar_memory_) {
    PlanarMemory* const memory = where == &detail::running_fast_path ? &detail::running_planes : own_planar_memory_;
    if (memory != where->memory) {
      *memory = *where->memory;
      where->memory = memory;
      planar_memory_moved(memory);
    }
  }
  if (fast_path_ == &detail::running_fast_path) detail::running_fast_path = PlanarFastPath{};
  fast_path_ = where;
}

void MemoryMappedDevice::keep_planar_memory(PlanarMemory* own) {
  own_planar_memory_ = own;
  if (!own) {
    *fast_path_ = PlanarFastPath{};
    return;
  }
  fast_path_->memory = fast_path_ == &detail::running_fast_path ? &detail::running_planes : own;
  if (fast_path_->memory != own) *fast_path_->memory = *own;
  planar_memory_moved(fast_path_->memory);
}

AddressSpace::AddressSpace() = default;

AddressSpace::~AddressSpace() {
  attach_device(nullptr);
  set_running(false);
}

void AddressSpace::attach_device(MemoryMappedDevice* device) {
  if (device_) {
    device_->move_fast_path(nullptr);
    device_->bus_ = nullptr;
  }
  if (device && device->bus_ && device->bus_ != this) device->bus_->attach_device(nullptr);
  device_ = device;
  if (device_) {
    device_->bus_ = this;
    if (running_) device_->move_fast_path(&detail::running_fast_path);
  }
  fast_ = device_ ? device_->fast_path_ : &kNoFastPath;
}

void AddressSpace::set_running(bool running) {
  if (!running && !running_) return;  // some other address space may be the running one
  running_ = running;
  detail::running_ram = running ? ram_.data() : nullptr;
  if (device_) {
    device_->move_fast_path(running ? &detail::running_fast_path : nullptr);
    fast_ = device_->fast_path_;
  }
}

void AddressSpace::clear() { ram_.fill(0); }

uint8_t AddressSpace::read_device(uint32_t linear) {
  // With no device answering, the bus floats high.
  if (device_ && device_->answers(linear)) return device_->read(linear);
  return 0xFF;
}

void AddressSpace::write_device(uint32_t linear, uint8_t value) {
  if (device_ && device_->answers(linear)) device_->write(linear, value);
}

void AddressSpace::copy_forward(FarAddr dst, FarAddr src, uint32_t count) {
  while (count > 0) {
    const uint32_t n = std::min({count, run_from(src), run_from(dst)});
    const uint32_t from = src.linear();
    const uint32_t to = dst.linear();
    const bool from_device = is_device(from);
    const bool to_device = is_device(to);
    if (!from_device && !to_device) {
      // RAM or ROM to RAM; stores to ROM are lost, and loads of it change nothing.
      if (to < kRomBase) forward_copy(ram_.data() + to, ram_.data() + from, n);
    } else if (!(from_device && to_device && device_ && device_->copy_within(to, from, n))) {
      for (uint32_t i = 0; i < n; ++i) write8(to + i, read8(from + i));
    }
    src = src.advanced(static_cast<int32_t>(n));
    dst = dst.advanced(static_cast<int32_t>(n));
    count -= n;
  }
}

void AddressSpace::fill(FarAddr dst, uint32_t count, uint8_t first, uint8_t second) {
  while (count > 0) {
    const uint32_t n = std::min(count, run_from(dst));
    const uint32_t to = dst.linear();
    if (!is_device(to)) {
      if (to < kRomBase) {
        uint8_t* out = ram_.data() + to;
        if (first == second) {
          std::memset(out, first, n);
        } else {
          for (uint32_t i = 0; i < n; ++i) out[i] = (i & 1) ? second : first;
        }
      }
    } else if (!(device_ && device_->fill(to, n, first, second))) {
      for (uint32_t i = 0; i < n; ++i) write8(to + i, (i & 1) ? second : first);
    }
    // A run of odd length leaves the pattern's other byte to come first.
    if (n & 1) std::swap(first, second);
    dst = dst.advanced(static_cast<int32_t>(n));
    count -= n;
  }
}

void AddressSpace::copy_rect(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint32_t width,
                             uint32_t rows) {
  if (width == 0 || rows == 0) return;
  if (is_device(dst.linear()) && is_device(src.linear()) && device_ &&
      device_->copy_rect(dst, dst_stride, src, src_stride, width, rows))
    return;
  for (uint32_t row = 0; row < rows; ++row) {
    copy_forward(dst, src, width);
    dst = dst.advanced(dst_stride);
    src = src.advanced(src_stride);
  }
}

void AddressSpace::copy_column(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint32_t count,
                               bool skip_zero) {
  // A blitter's column: its source segment all conventional memory, its
  // destination the 256-colour window at A000.
  const uint32_t src_base = uint32_t{src.segment} << 4;
  if (src_base + 0xFFFF < kDeviceBase && dst.segment == PlanarFastPath::kBase >> 4 &&
      walk_column_by_kind(*fast_, ram_.data(), src_base, src.offset, src_step, dst.offset, dst_step, count, skip_zero))
    return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t v = read8(src);
    if (!skip_zero || v != 0) write8(dst, v);
    src = src.advanced(src_step);
    dst = dst.advanced(dst_step);
  }
}

void AddressSpace::read_block(FarAddr src, void* dst, size_t count) {
  auto* out = static_cast<uint8_t*>(dst);
  while (count > 0) {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(std::min<size_t>(count, 0x10000)), run_from(src));
    const uint32_t from = src.linear();
    if (!is_device(from)) {
      std::memcpy(out, ram_.data() + from, n);
    } else {
      for (uint32_t i = 0; i < n; ++i) out[i] = read8(from + i);
    }
    out += n;
    src = src.advanced(static_cast<int32_t>(n));
    count -= n;
  }
}

void AddressSpace::write_block(FarAddr dst, const void* src, size_t count) {
  const auto* in = static_cast<const uint8_t*>(src);
  while (count > 0) {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(std::min<size_t>(count, 0x10000)), run_from(dst));
    const uint32_t to = dst.linear();
    if (!is_device(to)) {
      if (to < kRomBase) std::memcpy(ram_.data() + to, in, n);  // stores to ROM are lost
    } else {
      for (uint32_t i = 0; i < n; ++i) write8(to + i, in[i]);
    }
    in += n;
    dst = dst.advanced(static_cast<int32_t>(n));
    count -= n;
  }
}

bool read_far_string(AddressSpace& memory, FarAddr a, size_t max_bytes, std::string& out) {
  out.clear();
  const size_t limit = std::min<size_t>(max_bytes, 0x10000u);
  for (size_t i = 0; i < limit; ++i) {
    const uint8_t c = memory.read8(a.advanced(static_cast<int32_t>(i)));
    if (c == 0) return true;
    out.push_back(static_cast<char>(c));
  }
  out.clear();
  return false;
}

}  // namespace pc
