#pragma once
// Far pointers into the emulated 1 MiB real-mode address space.
//
// A far pointer is a segment and a 16-bit offset. Arithmetic moves the offset
// only, modulo 65536, exactly as a real-mode program's pointer arithmetic does;
// the segment never changes. Every load and store goes through the machine's
// address space, so no offset, however wrong, can reach host memory.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/memory/far_addr.h"
#include "platform/memory/running_memory.h"
#include "platform/planar/column_walk.h"

namespace pc {

namespace detail {
// The general paths of load8 and store8, out of line: they keep the inline
// fast path small where it sits in the program's loops.
uint8_t load8_through_bus(FarAddr a);
void store8_through_bus(uint16_t segment, uint16_t offset, uint8_t v);
}  // namespace detail

// Every load and store of the program comes through these two. Conventional
// memory (below A0000, all RAM) is the running machine's RAM itself; video
// memory in the states of its fast path is reached at once; everything else
// goes through the running machine's address space, which boots on first use.
inline uint8_t load8(FarAddr a) {
  const uint32_t linear = a.linear();
  if (linear < kConventionalMemoryEnd) {
    if (const uint8_t* ram = detail::running_ram) [[likely]] return ram[linear];
  } else {
    uint8_t value;
    if (detail::running_fast_path.read_from(&detail::running_planes, linear, value)) return value;
  }
  return detail::load8_through_bus(a);
}
inline void store8(FarAddr a, uint8_t v) {
  const uint32_t linear = a.linear();
  if (linear < kConventionalMemoryEnd) {
    if (uint8_t* ram = detail::running_ram) [[likely]] {
      ram[linear] = v;
      return;
    }
  } else if (detail::running_fast_path.write_into(&detail::running_planes, linear, v)) {
    return;
  }
  detail::store8_through_bus(a.segment, a.offset, v);
}

namespace detail {
// A planar blitter's column walk (pc::copy_column and copy_column_nonzero) at
// once, where the running machine lets it: a source segment all in
// conventional memory, the 256-colour window at A000 and a plain write into
// one plane (the map mask one plane, as a blitter sets it a column). False,
// having done nothing, anywhere else: the machine's address space walks it.
inline bool walk_column_at_once(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint16_t count,
                                bool skip_zero) {
  const PlanarFastPath& fast = running_fast_path;
  const uint8_t* ram = running_ram;
  const uint32_t src_base = uint32_t{src.segment} << 4;
  if (fast.write_kind != PlanarFastPath::Write::OnePlane || !ram || src_base + 0xFFFF >= kConventionalMemoryEnd ||
      dst.segment != PlanarFastPath::kBase >> 4)
    return false;
  walk_into_plane(plane_bytes(running_planes) + fast.one_plane_byte, ram, src_base, src.offset,
                  src_step, dst.offset, dst_step, count, skip_zero);
  return true;
}
void copy_column_through_bus(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint16_t count,
                             bool skip_zero);
}  // namespace detail

// Little-endian multi-byte access; each byte's offset wraps inside the segment.
template <class T>
T far_load(FarAddr a) {
  static_assert(std::is_integral_v<T>);
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<std::make_unsigned_t<T>>(uint64_t{load8(a.advanced(static_cast<int32_t>(i)))} << (8 * i));
  return static_cast<T>(v);
}

template <class T>
void far_store(FarAddr a, T value) {
  static_assert(std::is_integral_v<T>);
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i)
    store8(a.advanced(static_cast<int32_t>(i)), static_cast<uint8_t>(uint64_t{v} >> (8 * i)));
}

// A reference to a T in emulated memory.
template <class T>
class FarRef {
 public:
  explicit constexpr FarRef(FarAddr a) : addr_(a) {}
  operator T() const { return far_load<T>(addr_); }
  FarRef& operator=(T v) { far_store<T>(addr_, v); return *this; }
  FarRef& operator=(const FarRef& other) { return *this = static_cast<T>(other); }
  FarRef& operator+=(T v) { return *this = static_cast<T>(static_cast<T>(*this) + v); }
  FarRef& operator-=(T v) { return *this = static_cast<T>(static_cast<T>(*this) - v); }
  FarRef& operator|=(T v) { return *this = static_cast<T>(static_cast<T>(*this) | v); }
  FarRef& operator&=(T v) { return *this = static_cast<T>(static_cast<T>(*this) & v); }
  FarRef& operator^=(T v) { return *this = static_cast<T>(static_cast<T>(*this) ^ v); }
  FarRef& operator++() { return *this += 1; }
  FarRef& operator--() { return *this -= 1; }
  FarAddr addr() const { return addr_; }

 private:
  FarAddr addr_;
};

// A typed far pointer. T is an integral type (a byte, word or long of the program).
template <class T>
class FarPtr {
  static_assert(std::is_integral_v<T>, "far pointers address integral data");

 public:
  constexpr FarPtr() = default;
  constexpr FarPtr(uint16_t segment, uint16_t offset) : addr_{segment, offset} {}
  explicit constexpr FarPtr(FarAddr a) : addr_(a) {}
  constexpr FarPtr(std::nullptr_t) {}

  constexpr uint16_t segment() const { return addr_.segment; }
  constexpr uint16_t offset() const { return addr_.offset; }
  constexpr FarAddr addr() const { return addr_; }
  constexpr bool is_null() const { return addr_.is_null(); }
  explicit constexpr operator bool() const { return !addr_.is_null(); }

  FarRef<T> operator*() const { return FarRef<T>(addr_); }
  FarRef<T> operator[](int32_t i) const { return FarRef<T>(addr_.advanced(i * static_cast<int32_t>(sizeof(T)))); }

  constexpr FarPtr operator+(int32_t n) const { return FarPtr(addr_.advanced(n * static_cast<int32_t>(sizeof(T)))); }
  constexpr FarPtr operator-(int32_t n) const { return *this + (-n); }
  FarPtr& operator+=(int32_t n) { return *this = *this + n; }
  FarPtr& operator-=(int32_t n) { return *this = *this - n; }
  FarPtr& operator++() { return *this += 1; }
  FarPtr& operator--() { return *this -= 1; }
  FarPtr operator++(int) { FarPtr old = *this; ++*this; return old; }
  FarPtr operator--(int) { FarPtr old = *this; --*this; return old; }

  // Reinterprets the same address as another element type, as a cast of a far pointer does.
  template <class U>
  constexpr FarPtr<U> as() const { return FarPtr<U>(addr_); }

  friend constexpr bool operator==(FarPtr a, FarPtr b) { return a.addr_ == b.addr_; }

 private:
  FarAddr addr_{};
};

}  // namespace pc
