#pragma once
// The VGA attribute controller (port 3C0 index and data through one
// flip-flop, 3C1 data read). A read of Input Status 1 sets the flip-flop back
// to "index".

#include <array>
#include <cstdint>

namespace pc {

struct AttributeRegisters {
  // Index port: bits 0-4 the register, bit 5 palette address source (1 = the
  // display uses the palette; 0 = the CPU owns it and the screen shows the
  // overscan colour).
  uint8_t index = 0;
  bool data_next = false;                // the flip-flop: the next 3C0 write is data
  std::array<uint8_t, 16> palette{};     // 00h-0Fh: 6-bit colour of each 4-bit pixel value
  uint8_t mode_control = 0x41;           // 10h: bit 0 graphics, bit 1 monochrome, bit 2 line graphics,
                                         //      bit 3 blink, bit 5 panning reset at line compare,
                                         //      bit 6 8-bit colour, bit 7 palette bits 4-5 from 14h
  uint8_t overscan = 0;                  // 11h: border colour
  uint8_t color_plane_enable = 0x0F;     // 12h: bits 0-3 planes in use, bits 4-5 video status mux
  uint8_t pel_panning = 0;               // 13h: bits 0-3 horizontal pel panning
  uint8_t color_select = 0;              // 14h: bits 0-1 colour bits 4-5, bits 2-3 colour bits 6-7
};

class AttributeController {
 public:
  const AttributeRegisters& registers() const { return regs_; }

  void reset_flip_flop() { regs_.data_next = false; }
  void write(uint8_t value);                      // port 3C0
  uint8_t read_index() const { return regs_.index; }  // port 3C0
  uint8_t read_data() const;                      // port 3C1
  // The BIOS's own load of a register, whatever the palette address source.
  void load_register(uint8_t index, uint8_t value);
  // The BIOS's own load of the index register, the flip-flop back to "index".
  void load_index(uint8_t value) {
    regs_.index = value & 0x3F;
    regs_.data_next = false;
  }

  bool palette_to_display() const { return (regs_.index & 0x20) != 0; }
  bool graphics() const { return (regs_.mode_control & 0x01) != 0; }
  bool eight_bit_colour() const { return (regs_.mode_control & 0x40) != 0; }
  bool panning_reset_at_line_compare() const { return (regs_.mode_control & 0x20) != 0; }
  // The pixels the picture moves left by: in 256-colour mode a panning value v
  // shifts by v / 2 pixels (values 8-15 act as 0-7).
  uint8_t panning_pixels() const {
    return eight_bit_colour() ? static_cast<uint8_t>((regs_.pel_panning & 7) >> 1) : regs_.pel_panning & 7;
  }

 private:
  AttributeRegisters regs_;
  void store(uint8_t index, uint8_t value);
};

}  // namespace pc
