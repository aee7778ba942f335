#pragma once
// The 1 MiB real-mode address space.
//
// Plain RAM everywhere except where a memory-mapped device answers (the VGA's
// window somewhere in A0000-BFFFF) and the ROM at F0000-FFFFF, which a program
// cannot write. Segment:offset accesses wrap the offset inside its segment.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/far_ptr.h"

namespace pc {

// A device that answers memory cycles in part of the upper memory area.
class MemoryMappedDevice {
 public:
  virtual ~MemoryMappedDevice() = default;
  virtual bool maps(uint32_t linear) const = 0;
  virtual uint8_t read(uint32_t linear) = 0;
  virtual void write(uint32_t linear, uint8_t value) = 0;

  // A device that answers one contiguous window may declare it, which spares
  // the bus a call of maps() on every load and store.
  bool answers(uint32_t linear) const {
    return window_size_ != 0 ? linear - window_base_ < window_size_ : maps(linear);
  }

 protected:
  // Keeps the declared window equal to what maps() says; size 0 withdraws it.
  void declare_window(uint32_t base, uint32_t size) {
    window_base_ = base;
    window_size_ = size;
  }

 private:
  uint32_t window_base_ = 0;
  uint32_t window_size_ = 0;
};

class AddressSpace {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kDeviceBase = 0xA0000;  // where memory-mapped devices may answer
  static constexpr uint32_t kDeviceEnd = 0xC0000;
  static constexpr uint32_t kRomBase = 0xF0000;

  AddressSpace();

  void attach_device(MemoryMappedDevice* device) { device_ = device; }

  // Inline, since every load and store of the program comes through here.
  uint8_t read8(uint32_t linear) {
    linear &= kSize - 1;
    if (is_device(linear)) {
      // With no device answering, the bus floats high.
      if (device_ && device_->answers(linear)) return device_->read(linear);
      return 0xFF;
    }
    return ram_[linear];
  }
  void write8(uint32_t linear, uint8_t value) {
    linear &= kSize - 1;
    if (is_device(linear)) {
      if (device_ && device_->answers(linear)) device_->write(linear, value);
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

  // Bulk transfers between host buffers and emulated memory, one byte at a time
  // through the same path as the program's own loads and stores.
  void read_block(FarAddr src, void* dst, size_t count);
  void write_block(FarAddr dst, const void* src, size_t count);

  // Direct access to RAM and ROM for the machine's own set-up (the BIOS writes
  // its ROM and data area this way). Not for device windows.
  uint8_t* raw() { return ram_.data(); }
  void clear();

 private:
  static bool is_device(uint32_t linear) { return linear - kDeviceBase < kDeviceEnd - kDeviceBase; }

  std::array<uint8_t, kSize> ram_{};
  MemoryMappedDevice* device_ = nullptr;
};

// Reads up to count bytes of an open stream into far memory, as fread into a far
// buffer does: the offset wraps inside the segment. Returns the bytes read.
size_t far_fread(FarAddr dst, size_t count, std::FILE* stream);
// Writes count bytes of far memory to a stream. Returns the bytes written.
size_t far_fwrite(FarAddr src, size_t count, std::FILE* stream);

}  // namespace pc
