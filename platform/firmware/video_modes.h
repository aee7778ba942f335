#pragma once
// The register values of the BIOS video modes the machine offers, and the
// default palettes its BIOS loads.

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

class PortBus;
class Vga;

struct VideoModeRegisters {
  uint8_t mode;
  uint8_t misc_output;
  std::array<uint8_t, 5> sequencer;
  std::array<uint8_t, 0x19> crtc;
  std::array<uint8_t, 9> graphics;
  std::array<uint8_t, 0x15> attribute;
  bool text;  // 80 x 25 text at B800 (else 256-colour graphics at A000)
};

// The registers of mode 03h (80 x 25 text) and 13h (320 x 200, 256 colours);
// nothing for any other mode.
std::optional<VideoModeRegisters> video_mode_registers(uint8_t mode);

using DacPalette = std::array<std::array<uint8_t, 3>, 256>;

// Mode 13h: 16 basic colours, a 16-step grey ramp, a 6 x 6 x 6 colour cube and
// an 8-step ramp from dark red through orange to pale yellow.
DacPalette default_palette_256();
// Text mode: the 64 colours the attribute palette can choose, two bits a
// component (bits 2/5 red, 1/4 green, 0/3 blue at 2/3 and 1/3 strength); the
// other entries black.
DacPalette default_palette_text();

// The BIOS's mode set on the VGA: the mode's registers, its default palette
// and memory cleared (bit 7 of mode keeps it), the raster restarted. A mode
// this BIOS does not offer changes nothing.
void load_video_mode(Vga& vga, PortBus& ports, uint8_t mode);

}  // namespace pc
