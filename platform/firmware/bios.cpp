// The BIOS's power-on set-up, its timer, video, system and time-of-day services.
#include "platform/firmware/bios.h"

#include "platform/chips/port_bus.h"
#include "platform/cpu/interrupts.h"
#include "platform/memory/address_space.h"
#include "platform/memory/memory_map.h"
#include "platform/chips/pic.h"
#include "platform/firmware/rom_font.h"
#include "platform/firmware/video_modes.h"
#include "platform/vga/ports.h"
#include "platform/vga/vga.h"

namespace pc {

using namespace memory_map;

Bios::Bios(AddressSpace& memory, PortBus& ports, InterruptTable& interrupts, Vga& vga, BiosHost& host)
    : memory_(memory), ports_(ports), interrupts_(interrupts), vga_(vga), host_(host) {}

uint8_t Bios::bda8(uint16_t offset) { return memory_.read8(FarAddr{kBiosDataSegment, offset}); }
void Bios::set_bda8(uint16_t offset, uint8_t value) {
  memory_.write8(FarAddr{kBiosDataSegment, offset}, value);
}
uint16_t Bios::bda16(uint16_t offset) { return memory_.read16(FarAddr{kBiosDataSegment, offset}); }
void Bios::set_bda16(uint16_t offset, uint16_t value) {
  memory_.write16(FarAddr{kBiosDataSegment, offset}, value);
}
uint32_t Bios::bda32(uint16_t offset) {
  return bda16(offset) | (uint32_t{bda16(static_cast<uint16_t>(offset + 2))} << 16);
}
void Bios::set_bda32(uint16_t offset, uint32_t value) {
  set_bda16(offset, static_cast<uint16_t>(value));
  set_bda16(static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
}

void Bios::boot() {
  AddressSpace& memory = memory_;
  InterruptTable& table = interrupts_;
  uint8_t* rom = memory.raw() + (uint32_t{kRomSegment} << 4);

  // The font's 2 KiB run past the end of the segment; a far pointer into it
  // wraps to F000:0000, so the tail of the font lives there.
  for (uint32_t i = 0; i < sizeof kRomFont8x8; ++i) rom[(kFontOffset + i) & 0xFFFF] = kRomFont8x8[i];

  struct Routine {
    uint16_t offset;
    void (Bios::*member)(Regs&);
  };
  const Routine routines[] = {
      {kTimerIrq, &Bios::timer_irq},     {kKeyboardIrq, &Bios::keyboard_irq}, {kUnexpectedIrq, &Bios::unexpected_irq},
      {kVideo, &Bios::video},            {kSystem, &Bios::system},            {kKeyboard, &Bios::keyboard},
      {kTimeOfDay, &Bios::time_of_day}, {kDos, &Bios::dos},
  };
  for (const Routine& r : routines) {
    table.add_bios_routine(r.offset, [this, member = r.member](Regs& regs) { (this->*member)(regs); });
    rom[r.offset] = 0xCF;  // iret, for anyone who looks
  }
  for (uint16_t bare : {kDefaultReturn, kCtrlBreak, kUserTick}) {
    table.add_bios_routine(bare, [](Regs&) {});
    rom[bare] = 0xCF;
  }
  table.add_bios_routine(kEquipment, [this](Regs& regs) { regs.ax = bda16(0x10); });
  table.add_bios_routine(kMemorySize, [this](Regs& regs) { regs.ax = bda16(0x13); });
  rom[kEquipment] = rom[kMemorySize] = 0xCF;

  for (int n = 0; n < 256; ++n) table.set_vector(static_cast<uint8_t>(n), FarAddr{kRomSegment, kDefaultReturn});
  auto set = [&](uint8_t n, uint16_t offset) { table.set_vector(n, FarAddr{kRomSegment, offset}); };
  set(0x08, kTimerIrq);
  set(0x09, kKeyboardIrq);
  for (uint8_t n = 0x0A; n <= 0x0F; ++n) set(n, kUnexpectedIrq);
  set(0x10, kVideo);
  set(0x11, kEquipment);
  set(0x12, kMemorySize);
  set(0x15, kSystem);
  set(0x16, kKeyboard);
  set(0x1A, kTimeOfDay);
  set(0x1B, kCtrlBreak);
  set(0x1C, kUserTick);
  set(0x21, kDos);
  set(0x1F, static_cast<uint16_t>(kFontOffset + 128 * 8));  // upper half of the font
  set(0x43, kFontOffset);

  // The data area.
  for (uint16_t offset = 0; offset < 0x100; ++offset) set_bda8(offset, 0);
  set_bda16(0x10, 0x0020);  // equipment: initial video mode 80 x 25 colour
  set_bda16(0x13, 640);     // KiB of conventional memory
  set_bda16(kBdaKeyboardHead, kBdaKeyboardBuffer);
  set_bda16(kBdaKeyboardTail, kBdaKeyboardBuffer);
  set_bda16(0x80, kBdaKeyboardBuffer);     // buffer start
  set_bda16(0x82, kBdaKeyboardBufferEnd);  // buffer end
  set_bda16(0x63, vga::kCrtcIndex);                 // CRT controller base port
  set_bda8(0x96, 0x10);                    // a 101/102-key keyboard is present
  set_bda32(kBdaTimerTicks, 0);
  set_bda8(kBdaTimerOverflow, 0);

  set_mode(0x03);
}

// ---- int 08h: the timer tick ----

void Bios::timer_irq(Regs&) {
  uint32_t ticks = bda32(kBdaTimerTicks) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    set_bda8(kBdaTimerOverflow, 1);
  }
  set_bda32(kBdaTimerTicks, ticks);
  InterruptTable& table = interrupts_;
  table.call(table.vector(0x1C));  // int 1Ch, the user's tick
  ports_.out8(Pic::kCommandPort, Pic::kNonSpecificEoi);
}

void Bios::unexpected_irq(Regs&) { ports_.out8(Pic::kCommandPort, Pic::kNonSpecificEoi); }

// ---- int 10h: video ----

void Bios::set_mode(uint8_t mode) {
  load_video_mode(vga_, ports_, mode);
  uint8_t number = mode & 0x7F;
  uint16_t columns = 80, page_bytes = 0x1000;
  uint8_t char_height = 16;
  switch (number) {
    case 0x00: case 0x01: columns = 40; page_bytes = 0x0800; break;
    case 0x0D: columns = 40; page_bytes = 0x2000; char_height = 8; break;
    case 0x0E: page_bytes = 0x4000; char_height = 8; break;
    case 0x13: columns = 40; page_bytes = 0xFA00; char_height = 8; break;
    default: break;
  }
  set_bda8(kBdaVideoMode, number);
  set_bda16(kBdaScreenColumns, columns);
  set_bda16(0x4C, page_bytes);
  set_bda16(0x4E, 0);                              // page start
  for (uint16_t p = 0; p < 8; ++p) set_bda16(static_cast<uint16_t>(0x50 + 2 * p), 0);  // cursor positions
  set_bda8(0x62, 0);                               // active page
  set_bda8(0x84, 24);                              // rows - 1
  set_bda16(0x85, char_height);
  set_bda8(0x87, static_cast<uint8_t>(mode & 0x80));  // memory kept by the last mode set
  // The graphics font stays where the program found it at boot.
  interrupts_.set_vector(0x43, FarAddr{kRomSegment, kFontOffset});
}

void Bios::video(Regs& regs) {
  PortBus& ports = ports_;
  switch (regs.ah()) {
    case 0x00:
      set_mode(regs.al());
      break;
    case 0x01:  // cursor shape
      set_bda16(0x60, regs.cx);
      break;
    case 0x02:  // cursor position of page BH
      set_bda16(static_cast<uint16_t>(0x50 + 2 * (regs.bh() & 7)), regs.dx);
      break;
    case 0x03:
      regs.dx = bda16(static_cast<uint16_t>(0x50 + 2 * (regs.bh() & 7)));
      regs.cx = bda16(0x60);
      break;
    case 0x0E: {  // teletype: the program's text goes to standard output
      uint8_t c = regs.al();
      write_out(stdout, &c, 1);
      break;
    }
    case 0x0F:
      regs.set_al(bda8(kBdaVideoMode));
      regs.set_ah(static_cast<uint8_t>(bda16(kBdaScreenColumns)));
      regs.set_bh(bda8(0x62));
      break;
    case 0x10:  // DAC registers
      switch (regs.al()) {
        case 0x10:
          ports.out8(vga::kDacWriteIndex, regs.bl());
          ports.out8(vga::kDacData, static_cast<uint8_t>(regs.dx >> 8));
          ports.out8(vga::kDacData, static_cast<uint8_t>(regs.cx >> 8));
          ports.out8(vga::kDacData, static_cast<uint8_t>(regs.cx));
          break;
        case 0x12: {  // block from ES:DX: CX entries from BX
          FarAddr table{regs.es, regs.dx};
          ports.out8(vga::kDacWriteIndex, regs.bl());
          for (uint32_t i = 0; i < uint32_t{regs.cx} * 3; ++i)
            ports.out8(vga::kDacData, memory_.read8(table.advanced(static_cast<int32_t>(i))));
          break;
        }
        case 0x15: {
          ports.out8(vga::kDacReadIndex, regs.bl());
          uint8_t r = ports.in8(vga::kDacData), g = ports.in8(vga::kDacData), b = ports.in8(vga::kDacData);
          regs.dx = static_cast<uint16_t>((regs.dx & 0x00FF) | (r << 8));
          regs.cx = static_cast<uint16_t>((g << 8) | b);
          break;
        }
        case 0x17: {
          FarAddr table{regs.es, regs.dx};
          ports.out8(vga::kDacReadIndex, regs.bl());
          for (uint32_t i = 0; i < uint32_t{regs.cx} * 3; ++i)
            memory_.write8(table.advanced(static_cast<int32_t>(i)), ports.in8(vga::kDacData));
          break;
        }
        default:
          break;
      }
      break;
    case 0x12:  // alternate select
      if (regs.bl() == 0x36 && regs.al() <= 1) {
        set_refresh(regs.al() == 0);
        regs.set_al(0x12);  // function supported
      } else if (regs.bl() == 0x10) {  // configuration: colour, 256 KiB
        regs.set_bh(0x00);
        regs.set_bl(0x03);
        regs.cx = 0x0009;
      }
      break;
    case 0x1A:  // display combination: VGA with colour analog display
      if (regs.al() == 0x00) {
        regs.set_al(0x1A);
        regs.bx = 0x0008;
      }
      break;
    default:
      break;
  }
}

void Bios::set_refresh(bool on) {
  const uint8_t clocking = vga_.sequencer_registers().clocking_mode;
  vga_.load_sequencer(vga::kSeqClockingMode, static_cast<uint8_t>(on ? clocking & ~vga::kScreenOff
                                                                      : clocking | vga::kScreenOff));
}

// ---- int 15h: system services ----

void Bios::wait_microseconds(uint32_t microseconds) {
  PcTime until = host_.now() + PcTime{microseconds} * kMicrosecond;
  interrupts_.enable();  // the wait runs with interrupts enabled
  host_.run_until(until);
}

void Bios::system(Regs& regs) {
  switch (regs.ah()) {
    case 0x86:  // wait CX:DX microseconds
      wait_microseconds((uint32_t{regs.cx} << 16) | regs.dx);
      regs.carry = false;
      break;
    case 0x4F:  // keyboard intercept: the key is kept (carry stays as the caller set it)
      break;
    default:
      regs.carry = true;
      regs.set_ah(0x86);  // function not supported
      break;
  }
}

// ---- int 1Ah: time of day ----

void Bios::time_of_day(Regs& regs) {
  switch (regs.ah()) {
    case 0x00: {
      uint32_t ticks = bda32(kBdaTimerTicks);
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks);
      regs.set_al(bda8(kBdaTimerOverflow));
      set_bda8(kBdaTimerOverflow, 0);
      break;
    }
    case 0x01:
      set_bda32(kBdaTimerTicks, ((uint32_t{regs.cx} << 16) | regs.dx) % kTicksPerDay);
      set_bda8(kBdaTimerOverflow, 0);
      break;
    default:
      regs.carry = true;
      break;
  }
}

void Bios::write_out(std::FILE* stream, const uint8_t* bytes, size_t count) {
  if (count) std::fwrite(bytes, 1, count, stream);
}

}  // namespace pc
