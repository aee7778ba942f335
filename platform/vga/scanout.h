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

// False, with `out` untouched, unless the attribute controller is in
// 256-colour graphics mode.
bool scan_out_256(const ScanOutSource& source, Frame& out);

}  // namespace pc
