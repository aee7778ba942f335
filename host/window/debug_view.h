#pragma once
// What the window shows of the PC beside its picture: the debug view and the
// help of the window's own keys, drawn in software into RGB images with the
// ROM's 8 x 8 font.
//
// The debug view lays out the whole of video memory as the program does: the
// four planes interleaved into a virtual screen as wide as the CRT
// controller's offset makes a line (656 x 400 for a line of 164 bytes),
// pixel x of a line from plane x mod 4. On it, the window the display shows,
// from the start address and the panning, is outlined, and the part below a
// line-compare split, shown from address 0, outlined in another colour.
// Beside it: the frame shown, the split marked; the 256 DAC colours; and the
// registers that decide the picture, with the frame counter and the PC time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/time/clock.h"
#include "platform/vga/frame.h"
#include "platform/vga/vga.h"

namespace pc::host {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// An RGB picture of any size, 8 bits a component, row after row.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  Canvas() = default;
  Canvas(int w, int h, Rgb background = {});
  void set(int x, int y, Rgb c);  // outside: nothing
  Rgb at(int x, int y) const;
  void fill(int x, int y, int w, int h, Rgb c);
  void frame(int x, int y, int w, int h, Rgb c);  // a one-pixel outline
  // Text in the ROM's 8 x 8 font at (x, y), one glyph each 8 pixels; '\n' starts a new line 10 pixels down.
  void text(int x, int y, std::string_view s, Rgb c);
};

// Where the display's picture lies in video memory, in pixels of the map.
struct ShownWindow {
  int map_width = 0, map_height = 0;  // the map: pixels a line, lines
  int line_bytes = 0;                 // bytes of a line in each plane
  int column_bytes = 1;               // plane bytes between two neighbouring addresses (1, 2 or 4)
  int x = 0, y = 0;                   // the top left pixel shown
  int rows = 0;                       // rows of the picture
  int rows_above_split = 0;           // rows shown from the start address; the rest from address 0
  int split_x = 0;                    // the first pixel shown below the split
};
ShownWindow shown_window(const CrtcLayout& crtc, uint16_t start_address, uint8_t panning_pixels);

struct DebugState {
  uint64_t frame_number = 0;
  PcTime time = 0;
  bool paused = false;
};

// The debug view of the VGA as it stands (video memory, registers, DAC) and
// the frame it shows.
Canvas compose_debug_view(Vga& vga, const Frame& shown, const DebugState& state);

// The help of the window's keys, a box of text.
Canvas compose_help(std::string_view text);

}  // namespace pc::host
