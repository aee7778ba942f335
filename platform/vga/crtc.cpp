/*
 * Stores CRT controller registers and decodes them into the layout that timing and scan-out use.
 * CPU writes pass the protect check in write_register() and then join the BIOS's loads in
 * load_register(), which decodes the whole set again, so layout_ matches the registers after each
 * stored value.
 */
#include "platform/vga/crtc.h"

namespace pc {

void CrtController::write_register(uint8_t index, uint8_t value) {
  if (index >= kRegisterCount) return;
  const bool protect = (regs_.r[0x11] & 0x80) != 0;
  if (protect && index < 0x07) return;
  // Bit 4 comes from the new value and the rest from the stored one: 1Fh stored and 00h written
  // gives 0Fh.
  if (protect && index == 0x07) value = static_cast<uint8_t>((regs_.r[0x07] & ~0x10) | (value & 0x10));
  load_register(index, value);
}

void CrtController::load_register(uint8_t index, uint8_t value) {
  if (index >= kRegisterCount) return;
  regs_.r[index] = value;
  recompute();
}

void CrtController::recompute() {
  const auto& r = regs_.r;
  const uint32_t overflow = r[0x07];
  const uint32_t max_scan = r[0x09];
  auto bits = [](uint32_t value, int from, int to) { return ((value >> from) & 1u) << to; };

  CrtcLayout l;
  l.horizontal_total = r[0x00] + 5u;
  l.horizontal_display = r[0x01] + 1u;
  // With BFh in 06h and 1Fh in 07h, this is 191 + 256 + 2 = 449 lines.
  l.vertical_total = (r[0x06] | bits(overflow, 0, 8) | bits(overflow, 5, 9)) + 2u;
  l.vertical_display = (r[0x12] | bits(overflow, 1, 8) | bits(overflow, 6, 9)) + 1u;
  l.retrace_start = r[0x10] | bits(overflow, 2, 8) | bits(overflow, 7, 9);
  // The retrace ends when the low four bits of the line counter match; equal
  // bits give the longest retrace, 16 lines.
  uint32_t retrace_lines = ((r[0x11] & 0x0Fu) - l.retrace_start) & 0x0Fu;
  // From start 412 (low bits 12), end bits 14 give 2 lines and an end of 414; end bits 11 wrap
  // round to 15 lines and 427.
  l.retrace_end = l.retrace_start + (retrace_lines == 0 ? 16 : retrace_lines);
  l.line_compare = r[0x18] | bits(overflow, 4, 8) | bits(max_scan, 6, 9);
  l.start_address = static_cast<uint16_t>((r[0x0C] << 8) | r[0x0D]);
  l.offset = r[0x13];
  l.preset_row_scan = r[0x08] & 0x1F;
  l.byte_panning = (r[0x08] >> 5) & 3;
  l.scan_lines_per_row = static_cast<uint8_t>((max_scan & 0x1F) + 1);
  l.double_scan = (max_scan & 0x80) != 0;
  l.count_by_4 = (r[0x14] & 0x20) != 0;
  l.count_by_2 = (r[0x17] & 0x08) != 0;
  l.address_wrap_b15 = (r[0x17] & 0x20) != 0;
  l.row_scan_as_b13 = (r[0x17] & 0x01) == 0;
  l.row_scan_as_b14 = (r[0x17] & 0x02) == 0;
  // The doubleword bit wins over the byte bit when both are set.
  if (r[0x14] & 0x40) l.addressing = AddressingMode::Doubleword;
  else if (r[0x17] & 0x40) l.addressing = AddressingMode::Byte;
  else l.addressing = AddressingMode::Word;

  // Compared before layout_ is replaced; each stored write sets the flag afresh, so a later one
  // that leaves the timing alone clears it.
  timing_changed_ = l.horizontal_total != layout_.horizontal_total ||
                    l.horizontal_display != layout_.horizontal_display ||
                    l.vertical_total != layout_.vertical_total || l.vertical_display != layout_.vertical_display ||
                    l.retrace_start != layout_.retrace_start || l.retrace_end != layout_.retrace_end;
  layout_ = l;
}

}  // namespace pc
