#pragma once
// Scan-out of the 256-colour modes: walks video memory as the CRT controller
// does (start address, offset, byte/word/doubleword addressing, scan lines per
// row, double scan, line compare), shifts by the pel panning, and looks each
// pixel up in the DAC through the pel mask, into a 320 x 200 RGB frame.

#include <cstdint>

#include "platform/vga/frame.h"
#include "platform/vga/attribute.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/video_memory.h"

namespace pc {

struct ScanOutSource {
  const VideoMemory& memory;
  const CrtcLayout& crtc;
  uint16_t start_address;  // as latched at the last vertical retrace
  const AttributeController& attribute;
  const Dac& dac;
  bool screen_off;         // sequencer screen off: the display shows black
};

// Whether the attribute controller is in 256-colour graphics mode, the mode
// scan_out_256 shows.
inline bool shows_256_colours(const AttributeController& attribute) {
  return attribute.graphics() && attribute.eight_bit_colour();
}

// How the pixels of a line are looked up in the DAC: in plain C++ on any
// host, or with the AVX-512 byte permutes where the host has them (the
// frame's bytes are the same either way).
enum class PixelLookup : uint8_t { Portable, Avx512Vbmi };
// The fastest the host running this process can do.
PixelLookup best_pixel_lookup();

// False, with `out` untouched, unless the attribute controller is in
// 256-colour graphics mode. A lookup the host cannot do is done portably.
bool scan_out_256(const ScanOutSource& source, Frame& out, PixelLookup lookup = best_pixel_lookup());

}  // namespace pc
