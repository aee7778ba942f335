/*
 * Builds a complete NASM program from a parsed script by joining fixed assembly text with code
 * generated for each operation. write_asm walks the operations once, checks ports and memory
 * before emitting code that uses them, and stops at the first one it must refuse. Generated code
 * goes to a buffer of its own, because a start-up test of conventional memory precedes it and
 * needs the lowest and highest address of the whole script. The pieces share a register contract:
 * DS:BX points at the next recorded byte, so generated code that changes DS or may lose BX has to
 * restore them.
 */
#include "tools/lib/asm_writer.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace vgascript {
namespace {

// The leading 0 makes NASM read a number where the first digit is a letter: FFFFh would be a name,
// 0FFFFh is 65535. Higher bits are dropped, so callers pass values that fit 16 bits or want the
// low half.
std::string hex4(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0%04Xh", static_cast<unsigned>(v & 0xFFFF));
  return text;
}

// Keeps the low byte only, which the split word store relies on: 1234h gives 034h here, and its
// high byte arrives shifted down as 12h.
std::string hex2(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0%02Xh", static_cast<unsigned>(v & 0xFF));
  return text;
}

// The bare form the script uses, without the 0 and h that NASM needs, so it serves comments and
// messages and not operands.
std::string script_address(const Address& a) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", a.segment, a.offset);
  return text;
}

// The operation in script syntax, for the comment above its code.
std::string describe(const Op& op) {
  // The longest text is a copy with two addresses and a count, 29 characters, well within the
  // buffer. The temporary strings from script_address live until the end of each snprintf call, so
  // their c_str() pointers stay valid there.
  char text[96];
  switch (op.kind) {
    case OpKind::Mode: std::snprintf(text, sizeof text, "mode %02X", op.value); break;
    case OpKind::OutB: std::snprintf(text, sizeof text, "outb %04X %02X", op.port, op.value); break;
    case OpKind::OutW: std::snprintf(text, sizeof text, "outw %04X %04X", op.port, op.value); break;
    case OpKind::OutRep:
      std::snprintf(text, sizeof text, "outrep %04X %04X %02X", op.port, op.count, op.value);
      break;
    case OpKind::InB: std::snprintf(text, sizeof text, "inb %04X", op.port); break;
    case OpKind::In: std::snprintf(text, sizeof text, "in %04X", op.port); break;
    case OpKind::WriteByte:
      std::snprintf(text, sizeof text, "wb %s %02X", script_address(op.address).c_str(), op.value);
      break;
    case OpKind::WriteWord:
      std::snprintf(text, sizeof text, "ww %s %04X", script_address(op.address).c_str(), op.value);
      break;
    case OpKind::ReadByte: std::snprintf(text, sizeof text, "rb %s", script_address(op.address).c_str()); break;
    case OpKind::Fill:
      std::snprintf(text, sizeof text, "fill %s %04X %02X", script_address(op.address).c_str(), op.count,
                    op.value);
      break;
    case OpKind::Copy:
      std::snprintf(text, sizeof text, "copy %s %s %04X", script_address(op.address).c_str(),
                    script_address(op.destination).c_str(), op.count);
      break;
  }
  return text;
}

// The linear bytes an access of `count` bytes from `a` touches. Offsets wrap
// inside the segment, so a wrapping run covers (at most) the whole segment.
struct Span {
  uint32_t first = 0;
  uint32_t last = 0;
};

// Needs a count of at least 1, as count - 1 would otherwise put the last byte before the first;
// memory_ok answers zero counts before it gets here. A000:FFFF with 2 bytes ends past 10000h, so
// the result is the whole segment, A0000 to AFFFF.
Span span_of(const Address& a, uint32_t count) {
  const uint32_t base = uint32_t{a.segment} * 16;
  // Equality still fits: offset FFFF with 1 byte sums to 10000h and touches just the last byte of
  // the segment.
  if (a.offset + count <= 0x10000) return {base + a.offset, base + a.offset + count - 1};
  return {base, base + 0xFFFF};
}

enum class Region { Video, Conventional, Forbidden };

// Judges linear addresses, so the segment alone decides nothing: 9FFF:0010 is A0000 and counts as
// video. A span that crosses A0000 or reaches C0000 fits neither allowed region and is forbidden
// as a whole.
Region region_of(const Span& s) {
  if (s.first >= kVideoStart && s.last < kVideoEnd) return Region::Video;
  if (s.last < kVideoStart) return Region::Conventional;
  return Region::Forbidden;
}

// A word access also reaches the next port, so both have to be in range: 03DF passes with width 1
// and fails with width 2, which would touch 03E0.
bool is_vga_port(uint16_t port, uint32_t width) {
  return port >= kFirstVgaPort && port + width - 1 <= kLastVgaPort;
}

// Claims three 64 KiB segments: the program, the recorded bytes and the dump buffer. AX leaves
// this text holding the first paragraph above them, and the overlap test that write_asm may append
// compares that very value, so nothing that changes AX may come between.
const char* kProlog = R"(        cpu 8086
        org 100h

; Registers while the script runs: DS:BX is the next recorded byte.
start:
        cld
        mov ax, cs
        add ax, 1000h
        mov [reads_segment], ax
        add ax, 1000h
        mov [buffer_segment], ax
        add ax, 1000h                   ; first paragraph above the buffers
        cmp ax, [2]                     ; PSP: the end of the memory DOS gave us
        ja no_memory
)";

// From here DS is the segment of recorded bytes, so the program's own variables and messages are
// out of reach until DS is loaded from CS again. Tests that jump to a message therefore have to
// come earlier.
const char* kRunScript = R"(
        cli
        mov ds, [reads_segment]
        xor bx, bx
)";

// Until a key is pressed the screen shows what the script left, for a
// picture to be taken: the dump that follows changes the graphics
// controller's mode register, whose bit 6 is the 256-colour shift.
// HOLD.TXT says the script has run and the program now waits.
const char* kHold = R"(
        sti
        push ds
        push bx
        mov ax, cs
        mov ds, ax
        mov dx, hold_name
        call create_file
        call close_file
        xor ah, ah
        int 16h
        cli
        pop bx
        pop ds
)";

// BX is saved as the count of recorded bytes at once, because write_chunk and close_file load the
// file handle into it. The DAC is written out before the planes are copied, as both use the same
// buffer. Each plane takes two rounds: adding 8000h to the source gives 8000h, then wraps to 0,
// which ends the loop. Four planes of 64 KiB make PLANES.BIN 256 KiB long.
const char* kEpilog = R"(
; The DAC, all 256 entries through the read index.
        mov ax, cs
        mov ds, ax
        mov [reads_count], bx
        mov es, [buffer_segment]
        xor di, di
        mov dx, 3C7h
        xor al, al
        out dx, al
        mov dx, 3C9h
        mov cx, 768
read_dac:
        in al, dx
        stosb
        loop read_dac
        sti

        mov dx, reads_name
        call create_file
        mov ax, [reads_segment]
        mov cx, [reads_count]
        call write_chunk
        call close_file

        mov dx, dac_name
        call create_file
        mov ax, [buffer_segment]
        mov cx, 768
        call write_chunk
        call close_file

; The planes: plain planar reads of a 64 KiB window at A000, one plane at a
; time through read map select.
        cli
        mov dx, 3C4h
        mov ax, 0604h                   ; memory mode: chain-4 and odd/even off
        out dx, ax
        mov dx, 3CEh
        mov ax, 0005h                   ; read mode 0, odd/even off
        out dx, ax
        mov al, 06h
        out dx, al
        inc dx
        in al, dx
        and al, 0F1h                    ; keep the graphics bit
        or al, 04h                      ; A000, 64 KiB
        out dx, al
        sti

        mov dx, planes_name
        call create_file
        mov byte [plane], 0
dump_plane:
        cli
        mov dx, 3CEh
        mov al, 04h
        mov ah, [plane]
        out dx, ax                      ; read map select
        mov word [source], 0
dump_half:
        cli
        mov es, [buffer_segment]
        mov si, [source]
        xor di, di
        mov cx, 8000h
        push ds
        mov ax, 0A000h
        mov ds, ax
        cld
        rep movsb
        pop ds
        sti
        mov ax, [buffer_segment]
        mov cx, 8000h
        call write_chunk
        add word [source], 8000h
        jnz dump_half
        inc byte [plane]
        cmp byte [plane], 4
        jb dump_plane
        call close_file

        mov ax, 4C00h
        int 21h

; DS:DX the name; the handle goes to [handle].
create_file:
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc file_error
        mov [handle], ax
        ret

; AX:0 the data, CX its length.
write_chunk:
        mov bx, [handle]
        push ds
        mov ds, ax
        xor dx, dx
        mov ah, 40h
        push cx
        int 21h
        pop cx
        pop ds
        jc file_error
        cmp ax, cx
        jne file_error
        ret

close_file:
        mov bx, [handle]
        mov ah, 3Eh
        int 21h
        jc file_error
        ret

no_memory:
        mov dx, memory_message
        jmp fail
overlap:
        mov dx, overlap_message
        jmp fail
file_error:
        mov ax, cs
        mov ds, ax
        mov dx, file_message
fail:
        sti
        mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h

reads_name      db 'READS.BIN', 0
dac_name        db 'DAC.BIN', 0
planes_name     db 'PLANES.BIN', 0
hold_name       db 'HOLD.TXT', 0
memory_message  db 'Not enough memory for the buffers', 13, 10, '$'
overlap_message db 'The script uses memory this program occupies', 13, 10, '$'
file_message    db 'Cannot write the result files', 13, 10, '$'
reads_segment   dw 0
buffer_segment  dw 0
reads_count     dw 0
handle          dw 0
source          dw 0
plane           db 0

%if ($ - $$) > 0E000h
%error "the script is too long for one .COM program"
%endif
)";

}  // namespace

// On success the source is set and the error is empty; on refusal it is the other way round, and
// warnings collected so far are not handed over.
AsmResult write_asm(const Script& script, const AsmOptions& options) {
  AsmResult result;
  std::ostringstream code;
  std::ostringstream warnings;
  // Counts at generation time what BX will have advanced by at run time, so each emitted inc bx
  // needs its own increment here.
  uint32_t recorded = 0;
  // Starting at the largest value and 0 lets min and max take the first span as it is, and marks a
  // script that touches no conventional memory.
  uint32_t lowest = 0xFFFFFFFF;  // conventional memory the script touches
  uint32_t highest = 0;
  // Numbers the repeat loops, since NASM does not accept the same label twice.
  int label = 0;

  // Fills in the shared result and returns a copy of it, so a case can leave write_asm with one
  // return statement.
  auto refuse = [&](const Op& op, const std::string& why) {
    result.error = ParseError{op.line, "line " + std::to_string(op.line) + ": '" + describe(op) + "' " + why};
    return result;
  };
  // Also widens the conventional range as a side effect, so every memory operand has to pass
  // through here or the start-up test will miss it. A count of 0 touches nothing and passes
  // wherever it points.
  auto memory_ok = [&](const Address& a, uint32_t count) {
    if (count == 0) return true;
    Span s = span_of(a, count);
    switch (region_of(s)) {
      case Region::Video: return true;
      case Region::Conventional:
        lowest = std::min(lowest, s.first);
        highest = std::max(highest, s.last);
        return true;
      case Region::Forbidden: return false;
    }
    return false;
  };
  const std::string memory_refusal =
      "reaches memory outside the video window (A0000-BFFFF) and conventional memory";
  // Goes through AX because the 8086 cannot load a segment register with an immediate. Callers
  // must load AL after this, as Fill does, or the value would be lost.
  auto load_es = [&](const Address& a) { code << "        mov ax, " << hex4(a.segment) << "\n        mov es, ax\n"; };

  for (const Op& op : script.ops) {
    code << "; line " << op.line << ": " << describe(op) << "\n";
    switch (op.kind) {
      // The value fills all of AX: 13 becomes 0013h, so AH is 0, the BIOS function that sets a
      // mode, and AL is the mode.
      case OpKind::Mode:
        // The BIOS may change any register but the ones it returns; keep ours.
        code << "        push bx\n        push ds\n        mov ax, " << hex4(op.value)
             << "\n        int 10h\n        cli\n        pop ds\n        pop bx\n";
        break;
      case OpKind::OutB:
        if (!is_vga_port(op.port, 1)) return refuse(op, "is not a VGA port");
        code << "        mov dx, " << hex4(op.port) << "\n        mov al, " << hex2(op.value)
             << "\n        out dx, al\n";
        break;
      case OpKind::OutW:
        if (!is_vga_port(op.port, 2)) return refuse(op, "is not a VGA port");
        code << "        mov dx, " << hex4(op.port) << "\n        mov ax, " << hex4(op.value)
             << "\n        out dx, ax\n";
        break;
      case OpKind::OutRep:
        if (!is_vga_port(op.port, 1)) return refuse(op, "is not a VGA port");
        // LOOP decrements CX before testing it, so a count of 0 would write the port 65536 times.
        if (op.count == 0) break;
        ++label;
        code << "        mov dx, " << hex4(op.port) << "\n        mov al, " << hex2(op.value)
             << "\n        mov cx, " << hex4(op.count) << "\nrepeat_" << label
             << ":\n        out dx, al\n        loop repeat_" << label << "\n";
        break;
      // Both kinds perform the read, which matters for ports where reading has an effect of its
      // own; InB alone stores the byte and advances BX.
      case OpKind::InB:
      case OpKind::In:
        if (!is_vga_port(op.port, 1)) return refuse(op, "is not a VGA port");
        code << "        mov dx, " << hex4(op.port) << "\n        in al, dx\n";
        if (op.kind == OpKind::InB) {
          code << "        mov [bx], al\n        inc bx\n";
          ++recorded;
        }
        break;
      case OpKind::WriteByte:
        if (!memory_ok(op.address, 1)) return refuse(op, memory_refusal);
        load_es(op.address);
        code << "        mov byte [es:" << hex4(op.address.offset) << "], " << hex2(op.value) << "\n";
        break;
      case OpKind::WriteWord:
        // At offset FFFF the two bytes wrap, so the whole segment is judged: A000:FFFF passes,
        // while B001:FFFF spans B0010 to C000F and is refused.
        if (!memory_ok(op.address, 2)) return refuse(op, memory_refusal);
        load_es(op.address);
        if (op.address.offset == 0xFFFF) {
          // A word store at FFFF faults on a 286 or later; store its two bytes
          // the way the offset wraps inside the segment instead.
          code << "        mov byte [es:0FFFFh], " << hex2(op.value) << "\n        mov byte [es:00000h], "
               << hex2(op.value >> 8) << "\n";
          warnings << "line " << op.line
                   << ": a word store at offset FFFF is done as two byte stores (FFFF, then 0000); machines differ "
                      "here, so scripts meant for comparison avoid it\n";
        } else {
          code << "        mov word [es:" << hex4(op.address.offset) << "], " << hex4(op.value) << "\n";
        }
        break;
      case OpKind::ReadByte:
        if (!memory_ok(op.address, 1)) return refuse(op, memory_refusal);
        load_es(op.address);
        code << "        mov al, [es:" << hex4(op.address.offset) << "]\n        mov [bx], al\n        inc bx\n";
        ++recorded;
        break;
      case OpKind::Fill:
        // A count of 0 needs no special case here, because REP with CX at 0 stores nothing. DI
        // wraps at 64 KiB just as span_of assumes.
        if (!memory_ok(op.address, op.count)) return refuse(op, memory_refusal);
        load_es(op.address);
        code << "        mov di, " << hex4(op.address.offset) << "\n        mov cx, " << hex4(op.count)
             << "\n        mov al, " << hex2(op.value) << "\n        cld\n        rep stosb\n";
        break;
      case OpKind::Copy:
        // Bytes move in ascending order, so a destination that overlaps just above its source
        // repeats the bytes already copied. DS is needed for the source and is restored
        // afterwards, since recording goes on through DS:BX.
        if (!memory_ok(op.address, op.count) || !memory_ok(op.destination, op.count))
          return refuse(op, memory_refusal);
        code << "        push ds\n        mov ax, " << hex4(op.destination.segment)
             << "\n        mov es, ax\n        mov ax, " << hex4(op.address.segment) << "\n        mov ds, ax\n"
             << "        mov si, " << hex4(op.address.offset) << "\n        mov di, "
             << hex4(op.destination.offset) << "\n        mov cx, " << hex4(op.count)
             << "\n        cld\n        rep movsb\n        pop ds\n";
        break;
    }
    // BX and the saved count have 16 bits: a 65536th byte would wrap BX to 0 and make the
    // recording look empty. Testing after each operation names the one that crossed the limit.
    if (recorded > 0xFFFF) return refuse(op, "records more than 65535 bytes");
  }

  std::ostringstream out;
  out << kProlog;
  // Both marks are tested because a script that touches only address 0 leaves highest at 0 but
  // brings lowest down to 0.
  if (highest != 0 || lowest != 0xFFFFFFFF) {
    // Conventional memory the script uses must lie in the free memory above
    // the buffers; anything lower is DOS or this program.
    const uint32_t first_paragraph = lowest / 16;
    // Rounded up to one past the last paragraph used: a highest byte of 5FFFF gives 6000h. The
    // greatest possible result is A000h, so hex4 loses nothing.
    const uint32_t end_paragraph = highest / 16 + 1;
    // The first compare uses AX from kProlog, the end of the buffers, and refuses a script that
    // starts below it. Only then is AX reloaded with the end of the memory DOS gave, which must
    // not be below the script's end.
    out << "        cmp ax, " << hex4(first_paragraph) << "\n        ja overlap\n"
        << "        mov ax, [2]\n        cmp ax, " << hex4(end_paragraph) << "\n        jb overlap\n";
  }
  // The memory test has to stand before kRunScript, while DS still reaches the PSP and the
  // messages. The optional wait comes before the dump, which reprograms the card.
  out << kRunScript << code.str() << (options.hold_for_key ? kHold : "") << kEpilog;
  result.source = out.str();
  result.warnings = warnings.str();
  return result;
}

}  // namespace vgascript
