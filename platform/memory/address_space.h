#pragma once
// The 1 MiB real-mode address space.
//
// Plain RAM everywhere except where a memory-mapped device answers (the VGA's
// window somewhere in A0000-BFFFF) and the ROM at F0000-FFFFF, which a program
// cannot write. Segment:offset accesses wrap the offset inside its segment.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory/far_addr.h"

namespace pc {

// A planar device's memory: 64 Ki cells of four plane bytes each and the four
// latches, laid out alike (plane p in byte_of_plane(p) of its cell).
struct PlanarMemory {
  static constexpr uint32_t kCells = 0x10000;
  uint32_t cells[kCells];
  uint32_t latches;
};

// What a planar device (the VGA) lets the bus do on its own memory without a
// call, in A0000-AFFFF (the window of the 256-colour modes), in the states
// where the VGA's datapath is a few operations on one 32-bit cell: the device
// keeps it up to date in the register write that changes any of it, and the
// bus and the running machine read it where it lies. A kind of Device sends
// that kind of access to the device's full datapath.
struct PlanarFastPath {
  static constexpr uint32_t kBase = 0xA0000;
  static constexpr uint32_t kSize = 0x10000;

  enum class Write : uint8_t {
    Device,
    // Select with every plane taking the write: the cell is only stored, never
    // read (the byte itself into all four planes, say, or the latches).
    AllPlanes,
    // Into the planes of write_planes, the bits of select from the byte and
    // the rest from the latches: the byte itself under a map mask (select all
    // ones), write mode 1 (select 0), write mode 0 with only the bit mask set
    // (select the bit mask).
    Select,
    // Select with the byte itself into the one plane of write_planes (a
    // planar blitter's store, one plane a column): a single byte store.
    OnePlane,
    Combine,    // write mode 0 through rotate, set/reset, the logical function and the bit mask
  };
  enum class Read : uint8_t {
    Device,
    Plane,    // read mode 0: the plane read_shift / 8
    Compare,  // read mode 1: the colour compare
  };

  // The device's memory, one cell per plane offset; the plane offset of
  // linear address A is its low 16 bits. Null while every kind is Device.
  PlanarMemory* memory = nullptr;
  Write write_kind = Write::Device;
  Read read_kind = Read::Device;
  uint8_t rotate = 0;           // Combine: the CPU byte rotated right by this
  uint8_t read_shift = 0;
  uint32_t write_planes = 0;    // 0xFF in byte p when plane p takes the write
  uint8_t one_plane_byte = 0;   // OnePlane: where in its cell's bytes the plane lies
  uint32_t select = 0xFFFFFFFFu;  // Select: the bits that come from the byte
  // Combine, each spread over the four planes: planes whose data is the CPU
  // byte (the rest take set/reset), the set/reset data of the others, the
  // logical function as three masks, and the bit mask.
  uint32_t cpu_planes = 0xFFFFFFFFu;
  uint32_t set_reset = 0;
  uint32_t function_keep = 0xFFFFFFFFu;  // 0 for AND
  uint32_t function_or = 0;              // all ones for OR
  uint32_t function_xor = 0;             // all ones for XOR
  uint32_t bit_mask = 0xFFFFFFFFu;
  // Compare: the colour and the planes that take part.
  uint32_t compare_value = 0;
  uint32_t compare_planes = 0xFFFFFFFFu;

  // What a write of value stores in each plane, given the latches (Combine).
  uint32_t combined(uint8_t value, uint32_t l) const {
    const auto r = static_cast<uint8_t>((value >> rotate) | (value << ((8 - rotate) & 7)));
    uint32_t data = (r * 0x01010101u & cpu_planes) | set_reset;
    data = ((data & (l | function_keep)) | (l & function_or)) ^ (l & function_xor);
    return (data & bit_mask) | (l & ~bit_mask);
  }

  bool write(uint32_t linear, uint8_t value) const { return write_into(memory, linear, value); }
  bool read(uint32_t linear, uint8_t& value) const { return read_from(memory, linear, value); }

  // write and read on m, which is where the memory lies: the running
  // machine's loads and stores name detail::running_planes itself, so that
  // the compiler sees that a store into the planes changes no field here.
  bool write_into(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    return write_one_plane(m, linear, value) || write_all_planes(m, linear, value) ||
           write_cell_read_first(m, linear, value);
  }
  // The kinds that read the cell before they store it, Select and Combine
  // (false, having done nothing, in any other state). Select, the other state
  // of the engine's loops, in one straight line, so that a column loop takes
  // no branch it need not.
  bool write_cell_read_first(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (linear - kBase >= kSize) return false;
    const auto offset = static_cast<uint16_t>(linear);
    if (write_kind != Write::Select) [[unlikely]] return write_combined(m, offset, value);
    uint32_t& c = m->cells[offset];
    const uint32_t data = (value * 0x01010101u & select) | (m->latches & ~select);
    c = (c & ~write_planes) | (data & write_planes);
    return true;
  }
  // The one-plane and all-plane stores alone (false, having done nothing, in
  // any other state). The program's stores try them first, one-plane first,
  // each as a test of its own: whichever kind a loop stores in is then the
  // one its compiled loop runs straight through, and a planar engine's pixel,
  // zoom, rotation and text stores are nearly all one-plane stores.
  bool write_one_plane(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (write_kind != Write::OnePlane || linear - kBase >= kSize) return false;
    plane_bytes(*m)[size_t{static_cast<uint16_t>(linear)} * 4 + one_plane_byte] = value;
    return true;
  }
  bool write_all_planes(PlanarMemory* m, uint32_t linear, uint8_t value) const {
    if (write_kind != Write::AllPlanes || linear - kBase >= kSize) return false;
    m->cells[static_cast<uint16_t>(linear)] = (value * 0x01010101u & select) | (m->latches & ~select);
    return true;
  }
  bool read_from(PlanarMemory* m, uint32_t linear, uint8_t& value) const {
    if (linear - kBase >= kSize || read_kind == Read::Device) return false;
    const uint32_t c = m->cells[static_cast<uint16_t>(linear)];
    m->latches = c;
    if (read_kind == Read::Plane) [[likely]] {
      value = static_cast<uint8_t>(c >> read_shift);
    } else {
      uint32_t differs = (c ^ compare_value) & compare_planes;
      differs |= differs >> 16;
      differs |= differs >> 8;
      value = static_cast<uint8_t>(~differs);
    }
    return true;
  }
  // The cells as bytes: plane p of offset o at 4 o + byte_of_plane(p).
  static uint8_t* plane_bytes(PlanarMemory& m) { return reinterpret_cast<uint8_t*>(m.cells); }
  static constexpr uint8_t byte_of_plane(int plane) {
    return static_cast<uint8_t>(std::endian::native == std::endian::little ? plane : 3 - plane);
  }
  bool write_combined(PlanarMemory* m, uint16_t offset, uint8_t value) const {
    if (write_kind != Write::Combine) return false;
    uint32_t& c = m->cells[offset];
    c = (c & ~write_planes) | (combined(value, m->latches) & write_planes);
    return true;
  }
};

// The fast path of a bus with no planar device: every access to the device
// area takes the full path.
inline constexpr PlanarFastPath kNoFastPath{};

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
  static constexpr uint32_t kDeviceBase = 0xA0000;  // where memory-mapped devices may answer
  static constexpr uint32_t kDeviceEnd = 0xC0000;
  static constexpr uint32_t kRomBase = 0xF0000;

  AddressSpace();
  ~AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  // One device at a time; null detaches it.
  void attach_device(MemoryMappedDevice* device);
  // The running machine's address space also shows its RAM and its device's
  // fast path through detail::running_ram and detail::running_fast_path, for
  // the program's loads and stores.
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

namespace detail {
// The running machine's address space; null while no machine runs. Kept by
// the machine (machine(), reboot()).
inline AddressSpace* running_memory = nullptr;
// Its RAM, for the program's loads and stores below A0000 (conventional
// memory, all plain RAM); null while no machine runs.
inline uint8_t* running_ram = nullptr;
// Its device's fast path, where the device keeps it; all Device kinds while
// no machine runs.
inline PlanarFastPath running_fast_path{};
// Its planar device's memory, where the device keeps it while it runs (the
// memory of running_fast_path whenever that has kinds other than Device).
alignas(64) inline PlanarMemory running_planes{};
}  // namespace detail

}  // namespace pc
