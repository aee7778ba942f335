#pragma once
/// \defgroup dos platform/dos.h: the engine's door into the emulated PC
/// The small DOS-style interface through which the engine sees the emulated PC.
///
/// Everything a real-mode program under MS-DOS reaches by instruction or by
/// interrupt is here: port I/O, loads and stores by segment and offset, the far
/// heap, interrupt vectors and the interrupt flag, and software interrupts into
/// the BIOS and DOS. Nothing here tells which front end or clock is running.
/// Beside the PC, two things of the host: its files, which the program opens
/// and saves as it would on DOS's disk (platform/host_files/host_files.h), and
/// what its processor offers the engine's vector kernels
/// (platform/host_cpu/host_cpu.h).
/// @{

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/cpu/registers.h"
#include "platform/dos/far_ptr.h"
#include "platform/host_cpu/host_cpu.h"
#include "platform/host_files/host_files.h"
#include "platform/vga/ports.h"

/// The emulated PC as a DOS program sees it: ports, far memory and its heap,
/// interrupts, the BIOS and DOS.
namespace pc {

// ---- Time ----
/// On a real PC time passes at every instruction. Here each port access, each
/// BIOS or DOS call and each moment() lets a fixed microsecond of PC time pass
/// (it is counted, and passes with its timer ticks, keys and frames at the
/// latest once 16 microseconds have been counted, and before any wait), so a
/// loop that asks again and again sees what it waits for arrive. Loads and
/// stores take no time.
///
/// A moment of the program's own, for a loop that waits without a port
/// access or an interrupt call of its own (a key query reading a table that
/// the keyboard handler fills, say).
void moment();

// ---- Ports (in al,dx / out dx,al / in ax,dx / out dx,ax) ----
uint8_t in_byte(uint16_t port);                  ///< the byte read from port
void out_byte(uint16_t port, uint8_t value);     ///< writes value to port
uint16_t in_word(uint16_t port);                 ///< low byte from port, high byte from port + 1
void out_word(uint16_t port, uint16_t value);    ///< low byte to port, then high byte to port + 1

// ---- Memory ----
// Inline: the engine's loads and stores are its inner loops.
/// The byte at segment:offset.
inline uint8_t peek_byte(uint16_t segment, uint16_t offset) { return load8(FarAddr{segment, offset}); }
/// value stored at segment:offset.
inline void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) { store8(FarAddr{segment, offset}, value); }
/// The little-endian word at segment:offset (its high byte from offset + 1, wrapping).
inline uint16_t peek_word(uint16_t segment, uint16_t offset) { return far_load<uint16_t>(FarAddr{segment, offset}); }
/// value stored at segment:offset as a little-endian word.
inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
  far_store<uint16_t>(FarAddr{segment, offset}, value);
}

// ---- String instructions, direction flag clear (cld) ----
/// Each gives exactly what its loop of single loads and stores gives: offsets
/// wrap inside their segments, and a destination above an overlapping source
/// reads back what the copy has already stored.
/// rep movsb: count times, a byte loaded from src, then stored at dst; both advance.
void rep_movsb(FarAddr dst, FarAddr src, uint16_t count);
/// rep stosb: value stored at count bytes from dst on.
void rep_stosb(FarAddr dst, uint8_t value, uint16_t count);
/// rep stosw: value stored at count words from dst on, low byte first.
void rep_stosw(FarAddr dst, uint16_t value, uint16_t count);
/// A rectangle copy's loop: rows times rep movsb of width bytes, the offsets of
/// dst and src then stepping by their strides, each wrapping inside its
/// segment. One call a rectangle, however many rows.
void rep_movsb_2d(FarAddr dst, uint16_t dst_stride, FarAddr src, uint16_t src_stride, uint16_t width,
                  uint16_t rows);

// ---- A planar blitter's inner loop ----
/// One column of the screen, walked after one map-mask write: count times, a
/// byte loaded from src and stored at dst, then src's offset steps by src_step
/// and dst's by dst_step, each wrapping inside its segment. The loads and
/// stores are exactly the program's own, latches and all. Inline: a blitter
/// calls it for every column of every sprite and tile.
inline void copy_column(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint16_t count) {
  if (!detail::walk_column_at_once(dst, dst_step, src, src_step, count, /*skip_zero=*/false))
    detail::copy_column_through_bus(dst, dst_step, src, src_step, count, /*skip_zero=*/false);
}
/// The transparent blit's column: the same loop, storing only the bytes that
/// are not 0 (v = load(src); if (v) store(dst, v)).
inline void copy_column_nonzero(FarAddr dst, uint16_t dst_step, FarAddr src, uint16_t src_step, uint16_t count) {
  if (!detail::walk_column_at_once(dst, dst_step, src, src_step, count, /*skip_zero=*/true))
    detail::copy_column_through_bus(dst, dst_step, src, src_step, count, /*skip_zero=*/true);
}

/// A zero-terminated string in far memory as host text (a file name, say),
/// read up to its terminator but never beyond max_bytes (terminator included)
/// nor round its segment more than once. Null, or no terminator within reach:
/// false.
bool far_string(FarPtr<char> text, size_t max_bytes, std::string& out);

/// fread for far buffers: up to count bytes from stream into dst, offsets
/// wrapping inside the segment; the bytes read.
size_t far_read(FarPtr<uint8_t> dst, size_t count, std::FILE* stream);
/// fwrite for far buffers: count bytes from src to stream, offsets wrapping
/// inside the segment; the bytes written.
size_t far_write(FarPtr<uint8_t> src, size_t count, std::FILE* stream);
/// Host bytes into far memory and back (a loader's checked bytes into their
/// block, say): offsets wrap inside the segment, as byte loops' do.
void far_copy_in(FarPtr<uint8_t> dst, const void* src, size_t count);
/// count bytes of far memory from src into the host buffer dst, offsets wrapping inside the segment.
void far_copy_out(void* dst, FarPtr<uint8_t> src, size_t count);
/// The host bytes behind count bytes of conventional memory (below A0000, all
/// RAM) from a, for a host loop over a block of the far heap: null unless they
/// lie there whole, without wrapping round a's segment.
uint8_t* far_host_bytes(FarPtr<uint8_t> a, size_t count);

// ---- Far heap ----
/// A block of bytes from the far heap; null when the request cannot be met.
/// Blocks start at offset 0 of their segment.
FarPtr<uint8_t> far_malloc(uint32_t bytes);
/// Frees a live block; null is ignored; anything else is reported as an error
/// (pc::FarHeapError) rather than corrupting the heap.
void far_free(FarAddr block);
/// far_free of a typed far pointer.
template <class T>
void far_free(FarPtr<T> block) { far_free(block.addr()); }
/// Cuts a live block down to bytes (1 up to its size) where it lies, as DOS
/// resizes a block: false, with nothing changed, for anything else.
bool far_shrink(FarAddr block, uint32_t bytes);
/// far_shrink of a typed far pointer.
template <class T>
bool far_shrink(FarPtr<T> block, uint32_t bytes) { return far_shrink(block.addr(), bytes); }
uint32_t far_core_left();  ///< bytes still free on the far heap

// ---- The program's data segment ----
/// Static data that the program addresses by far pointer (tables handed out as
/// far pointers, buffers the hardware reads) lives in the emulated data segment.
FarAddr data_segment_alloc(uint16_t bytes);

/// N elements of T in the program's data segment, addressed by far pointer.
template <class T, uint16_t N>
class FarArray {
 public:
  /// Takes its bytes from the data segment.
  FarArray() : base_(data_segment_alloc(static_cast<uint16_t>(N * sizeof(T)))) {}
  /// Element i, as a reference into far memory.
  FarRef<T> operator[](int32_t i) const { return ptr()[i]; }
  /// The far pointer to element 0.
  FarPtr<T> ptr() const { return FarPtr<T>(base_); }
  /// The far pointer to element 0, where one is wanted.
  operator FarPtr<T>() const { return ptr(); }
  /// N, the number of elements.
  static constexpr uint16_t size() { return N; }

 private:
  FarAddr base_;
};

// ---- Interrupts ----

/// A far pointer stored in the interrupt vector table. Calling it calls whatever
/// it points at, a handler of the program or a routine of the BIOS, as an
/// interrupt would: flags pushed, interrupts disabled, restored on return.
class InterruptVector {
 public:
  /// The null vector.
  constexpr InterruptVector() = default;
  /// The vector that points at a.
  explicit constexpr InterruptVector(FarAddr a) : addr_(a) {}
  /// The far address the vector holds.
  FarAddr addr() const { return addr_; }
  /// True for the null vector.
  bool is_null() const { return addr_.is_null(); }
  /// Calls what the vector points at, as an interrupt would.
  void operator()() const;
  /// Two vectors are equal when they hold the same address.
  friend bool operator==(const InterruptVector&, const InterruptVector&) = default;

 private:
  FarAddr addr_{};
};

InterruptVector get_vect(uint8_t vector);                     ///< the vector's handler now (DOS function 35h)
void set_vect(uint8_t vector, InterruptHandler handler);      ///< installs a handler of the program (DOS function 25h)
void set_vect(uint8_t vector, InterruptVector saved);        ///< puts a saved vector back (DOS function 25h)
/// The far address a handler of the program is known by.
InterruptVector handler_address(InterruptHandler handler);

void disable();  ///< cli: no interrupt is taken until enable()
void enable();   ///< sti: a pending interrupt is taken at once
bool interrupts_enabled();  ///< true while the interrupt flag is set

/// pushf / cli ... popf: interrupts off while the object lives, then back as
/// the code that made it had them.
class InterruptsOff {
 public:
  InterruptsOff() : were_enabled_(interrupts_enabled()) { disable(); }
  ~InterruptsOff() {
    if (were_enabled_) enable();
  }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool were_enabled_;
};

// ---- Software interrupts into the BIOS and DOS ----
/// int n with the registers in regs; regs holds the registers on return.
/// DS:DX (and the like) address emulated memory, as on the real machine.
void int86(uint8_t vector, Regs& regs);

/// hlt: waits until the next interrupt has been taken.
void halt();

}  // namespace pc

/// @}
