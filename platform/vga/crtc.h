#pragma once
// The VGA CRT controller (ports 3D4 index, 3D5 data; 3B4/3B5 when the misc
// output selects monochrome addressing): display timing, where the display
// starts in video memory and how it walks through it.

#include <array>
#include <cstdint>

namespace pc {

// The 25 registers 00h-18h:
//   00 horizontal total (characters - 5)      01 horizontal display end (characters - 1)
//   02 start horizontal blanking              03 end horizontal blanking (bits 0-4)
//   04 start horizontal retrace               05 end horizontal retrace (bits 0-4, bit 7 blank end bit 5)
//   06 vertical total (lines - 2), low 8 bits
//   07 overflow: bit 0 total b8, 1 display end b8, 2 retrace start b8, 3 blank start b8,
//      4 line compare b8, 5 total b9, 6 display end b9, 7 retrace start b9
//   08 preset row scan: bits 0-4 first row scan, bits 5-6 byte panning
//   09 maximum scan line: bits 0-4 scan lines per row - 1, bit 5 blank start b9,
//      bit 6 line compare b9, bit 7 double scan
//   0A/0B cursor start/end           0C/0D start address high/low     0E/0F cursor location
//   10 vertical retrace start, low 8 bits
//   11 vertical retrace end: bits 0-3 end (low four bits of the line), bit 7 protects 00-07
//   12 vertical display end (lines - 1), low 8 bits
//   13 offset: the start of the next row is 2 x offset character clocks on
//   14 underline location: bits 0-4 underline, bit 5 count by 4, bit 6 doubleword addressing
//   15 start vertical blanking       16 end vertical blanking
//   17 mode control: bit 0 row scan b0 as address b13, bit 1 row scan b1 as address b14,
//      bit 3 count by 2, bit 5 address wrap (word mode bit 0 from b15, else b13),
//      bit 6 byte addressing (else word), bit 7 timing enabled
//   18 line compare, low 8 bits
struct CrtcRegisters {
  uint8_t index = 0;
  std::array<uint8_t, 0x19> r{};
};

enum class AddressingMode : uint8_t { Byte, Word, Doubleword };

// Everything the timing and scan-out need, decoded from the registers.
struct CrtcLayout {
  uint32_t horizontal_total = 100;   // character clocks per line
  uint32_t horizontal_display = 80;  // character clocks displayed
  uint32_t vertical_total = 449;     // lines per frame
  uint32_t vertical_display = 400;   // lines displayed
  uint32_t retrace_start = 412;      // first line of vertical retrace
  uint32_t retrace_end = 414;        // first line after it
  uint32_t line_compare = 0x3FF;
  uint16_t start_address = 0;
  uint16_t offset = 40;
  uint8_t preset_row_scan = 0;
  uint8_t byte_panning = 0;
  uint8_t scan_lines_per_row = 2;
  bool double_scan = false;
  bool count_by_2 = false;
  bool count_by_4 = false;
  bool address_wrap_b15 = true;
  bool row_scan_as_b13 = false;
  bool row_scan_as_b14 = false;
  AddressingMode addressing = AddressingMode::Doubleword;
};

class CrtController {
 public:
  static constexpr uint8_t kRegisterCount = 0x19;

  CrtController() { recompute(); }

  const CrtcRegisters& registers() const { return regs_; }

  uint8_t read_index() const { return regs_.index; }
  void write_index(uint8_t value) { regs_.index = value; }
  uint8_t read_data() const { return regs_.index < kRegisterCount ? regs_.r[regs_.index] : 0; }
  void write_data(uint8_t value) { write_register(regs_.index, value); }
  // A CPU write: 00h-07h are ignored while the protect bit of 11h is set,
  // except the line compare bit 8 in 07h.
  void write_register(uint8_t index, uint8_t value);
  // The BIOS's own load, which the protect bit does not stop.
  void load_register(uint8_t index, uint8_t value);

  const CrtcLayout& layout() const { return layout_; }
  // True when the last write changed the frame's timing.
  bool timing_changed() const { return timing_changed_; }

 private:
  CrtcRegisters regs_;
  void recompute();

  CrtcLayout layout_;
  bool timing_changed_ = false;
};

}  // namespace pc
