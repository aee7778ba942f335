#pragma once
// The 1 MiB real-mode address space.
//
// Plain RAM everywhere except where a memory-mapped device answers (the VGA's
// window somewhere in A0000-BFFFF) and the ROM at F0000-FFFFF, which a program
// cannot write. Segment:offset accesses wrap the offset inside its segment.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory/far_addr.h"
#include "platform/memory/running_memory.h"
#include "platform/planar/fast_path.h"

namespace pc {

class AddressSpace;

// A device that answers memory cycles in part of the upper memory area.
class MemoryMappedDevice {
 public:
  MemoryMappedDevice() = default;
  MemoryMappedDevice(const MemoryMappedDevice&) = delete;
  MemoryMappedDevice& operator=(const MemoryMappedDevice&) = delete;
  virtual ~MemoryMappedDevice();
  virtual bool maps(uint32_t linear) const = 0;
  virtual uint8_t read(uint32_t linear) = 0;
  virtual void write(uint32_t linear, uint8_t value) = 0;

  // The string instructions inside the device, in bulk. Each leaves the device
  // exactly as the same bytes one at a time would, and returns false, having
  // done nothing, when it cannot (the bus then goes byte by byte).
  // copy_within: for i = 0 .. count-1 in turn, a load at src + i, then a store
  // of the loaded byte at dst + i.
  virtual bool copy_within(uint32_t dst, uint32_t src, uint32_t count) {
    (void)dst, (void)src, (void)count;
    return false;
  }
  // fill: stores at linear .. linear + count - 1, alternately first and second
  // (the two bytes of rep stosw; the same byte twice for rep stosb).
  virtual bool fill(uint32_t linear, uint32_t count, uint8_t first, uint8_t second) {
    (void)linear, (void)count, (void)first, (void)second;
    return false;
  }
  // copy_rect: for row = 0 .. rows-1 in turn, copy_within of width bytes from
  // src to dst, each offset then stepping by its stride inside its segment.
  virtual bool copy_rect(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint32_t width,
                         uint32_t rows) {
    (void)dst, (void)dst_stride, (void)src, (void)src_stride, (void)width, (void)rows;
    return false;
  }

  // A device that answers one contiguous window may declare it, which spares
  // the bus a call of maps() on every load and store.
  bool answers(uint32_t linear) const {
    return window_size_ != 0 ? linear - window_base_ < window_size_ : maps(linear);
  }

  const PlanarFastPath& fast_path() const { return *fast_path_; }

 protected:
  // Keeps the declared window equal to what maps() says; size 0 withdraws it.
  void declare_window(uint32_t base, uint32_t size) {
    window_base_ = base;
    window_size_ = size;
  }
  // The device's fast path, which the bus reads in place: a register write
  // changes the fields it affects here, and every bus sees it at once.
  PlanarFastPath& fast_path_to_update() { return *fast_path_; }
  // A planar device's own memory block, which the fast path's memory points
  // at while the device is not the running machine's; while it is, the memory
  // is moved into detail::running_planes and back, and the device is told
  // where it lies now. Null, before the block goes: every kind Device, and
  // nothing copied into it any more.
  void keep_planar_memory(PlanarMemory* own);
  virtual void planar_memory_moved(PlanarMemory* now) { (void)now; }

 private:
  friend class AddressSpace;
  uint32_t window_base_ = 0;
  uint32_t window_size_ = 0;
  // Moves the fast path, as it stands, to where (null: the device's own).
  void move_fast_path(PlanarFastPath* where);

  PlanarFastPath own_fast_path_{};
  PlanarMemory* own_planar_memory_ = nullptr;
  // Where the fast path lives: the device's own, or, while the device is the
  // running machine's, detail::running_fast_path itself, so that the
  // program's loads and stores read it with no pointer to follow.
  PlanarFastPath* fast_path_ = &own_fast_path_;
  AddressSpace* bus_ = nullptr;  // where the device is attached
};

class AddressSpace {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kDeviceBase = kConventionalMemoryEnd;  // where memory-mapped devices may answer
  static constexpr uint32_t kDeviceEnd = 0xC0000;
  static constexpr uint32_t kRomBase = 0xF0000;

  AddressSpace();
  ~AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  // One device at a time; null detaches it.
  void attach_device(MemoryMappedDevice* device);
  // The running machine's address space also shows its RAM and its device's
  // fast path through detail::running_ram and detail::running_fast_path
  // (running_memory.h), for the program's loads and stores.
  void set_running(bool running);
  const PlanarFastPath& fast_path() const { return *fast_; }

  // Inline, since every load and store of the program comes through here.
  uint8_t read8(uint32_t linear) {
    linear &= kSize - 1;
    if (is_device(linear)) {
      uint8_t value;
      return fast_->read(linear, value) ? value : read_device(linear);
    }
    return ram_[linear];
  }
  void write8(uint32_t linear, uint8_t value) {
    linear &= kSize - 1;
    if (is_device(linear)) {
      if (!fast_->write(linear, value)) write_device(linear, value);
      return;
    }
    if (linear >= kRomBase) return;
    ram_[linear] = value;
  }
  uint8_t read8(FarAddr a) { return read8(a.linear()); }
  void write8(FarAddr a, uint8_t value) { write8(a.linear(), value); }
  uint16_t read16(FarAddr a) { return static_cast<uint16_t>(read8(a) | (read8(a.advanced(1)) << 8)); }
  void write16(FarAddr a, uint16_t v) {
    write8(a, static_cast<uint8_t>(v));
    write8(a.advanced(1), static_cast<uint8_t>(v >> 8));
  }

  // The string instructions, with the direction flag clear. Both give exactly
  // what the same bytes one at a time give (offsets wrapping in their segments,
  // overlapping runs included), in bulk wherever that is the same.
  // rep movsb: for each byte in turn, a load from src, then a store to dst.
  void copy_forward(FarAddr dst, FarAddr src, uint32_t count);
  // rep stosb / rep stosw: count bytes from dst on, alternately first and second.
  void fill(FarAddr dst, uint32_t count, uint8_t first, uint8_t second);
  // rows times copy_forward of width bytes, the offsets stepping by their
  // strides after each, wrapping inside their segments.
  void copy_rect(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint32_t width, uint32_t rows);
  // count times: a byte loaded from src and stored at dst (with skip_zero,
  // stored only when it is not 0), then the offsets step by src_step and
  // dst_step inside their segments.
  void copy_column(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint32_t count, bool skip_zero);

  // Bulk transfers between host buffers and emulated memory: what the same
  // bytes one at a time through the program's own loads and stores give
  // (offsets wrapping in the segment), RAM in bulk.
  void read_block(FarAddr src, void* dst, size_t count);
  void write_block(FarAddr dst, const void* src, size_t count);

  // Direct access to RAM and ROM for the machine's own set-up (the BIOS writes
  // its ROM and data area this way). Not for device windows.
  uint8_t* raw() { return ram_.data(); }
  void clear();

 private:
  static bool is_device(uint32_t linear) { return linear - kDeviceBase < kDeviceEnd - kDeviceBase; }
  uint8_t read_device(uint32_t linear);
  void write_device(uint32_t linear, uint8_t value);
  const PlanarFastPath* fast_ = &kNoFastPath;  // the attached device's
  MemoryMappedDevice* device_ = nullptr;
  bool running_ = false;
  std::array<uint8_t, kSize> ram_{};
};

// The zero-terminated string at a, without its terminator, read no further
// than max_bytes (terminator included), the offset wrapping inside its
// segment as a real-mode string's does: false when no terminator lies within
// reach (at most the whole segment).
bool read_far_string(AddressSpace& memory, FarAddr a, size_t max_bytes, std::string& out);

}  // namespace pc
