/*
 * Draws the debug view and the help box in software, each into a Canvas of its own that the caller
 * receives. The debug view turns the CRT controller's layout into map geometry with shown_window,
 * formats the register lines, and only then sizes the canvas, because both the map and the longest
 * line decide its width. After that it paints the map, the outlines over it, the frame, the
 * colours and the text. All drawing goes through Canvas::set, which drops pixels outside the
 * picture, so shapes may hang over an edge. Nothing is kept between calls.
 */
#include "host/window/debug_view.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/firmware/rom_font.h"
#include "platform/vga/dac.h"

namespace pc::host {

// w and h must not be negative, since they size the buffer. set and at rely on rgb holding exactly
// width * height * 3 bytes, so changing width or height later means resizing rgb too.
Canvas::Canvas(int w, int h, Rgb background) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
  fill(0, 0, w, h, background);
}

void Canvas::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// Outside the picture this gives black, which a caller cannot tell from a black pixel.
Rgb Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

void Canvas::fill(int x, int y, int w, int h, Rgb c) {
  // The bounds are cut to the picture before looping, so an oversized rectangle costs only its
  // visible part, and a zero or negative w or h draws nothing.
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) set(i, j, c);
}

void Canvas::frame(int x, int y, int w, int h, Rgb c) {
  // Without this an empty box would still leave lines, as the edges below are filled one pixel
  // thick whatever w and h are.
  if (w <= 0 || h <= 0) return;
  fill(x, y, w, 1, c);
  fill(x, y + h - 1, w, 1, c);
  fill(x, y, 1, h, c);
  fill(x + w - 1, y, 1, h, c);
}

void Canvas::text(int x, int y, std::string_view s, Rgb c) {
  int cx = x;
  for (char ch : s) {
    if (ch == '\n') {
      cx = x;
      y += 10;
      continue;
    }
    // The cast matters where char is signed: a code above 127 would otherwise index before the
    // font.
    const uint8_t* glyph = &kRomFont8x8[static_cast<uint8_t>(ch) * 8];
    // Bit 7 is the leftmost pixel of a glyph row. Clear bits draw nothing, so what lies behind the
    // text stays.
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (glyph[row] & (0x80 >> col)) set(cx + col, y + row, c);
    cx += 8;
  }
}

ShownWindow shown_window(const CrtcLayout& crtc, uint16_t start_address, uint8_t panning_pixels) {
  ShownWindow w;
  w.column_bytes = crtc.addressing == AddressingMode::Doubleword ? 4 : crtc.addressing == AddressingMode::Word ? 2 : 1;
  // A line of 0 bytes would lay nothing out: shown as the 80 of mode 13h's 320 pixels.
  w.line_bytes = std::max<int>(crtc.offset, 1) * 2 * w.column_bytes;
  // Each address holds four pixels, one in each plane. With offset 82 and byte addressing a line
  // is 164 bytes, so the map is 656 wide and, rounding up, 65699 / 164 = 400 lines high.
  w.map_width = w.line_bytes / w.column_bytes * 4;
  w.map_height = (0x10000 + w.line_bytes - 1) / w.line_bytes;
  // The address wraps at 64K both before and after it is scaled to plane bytes: 4000h in
  // doubleword addressing becomes 10000h, which is byte 0 again.
  const int start = ((start_address + crtc.byte_panning) & 0xFFFF) * w.column_bytes & 0xFFFF;
  w.y = start / w.line_bytes;
  w.x = start % w.line_bytes / w.column_bytes * 4 + panning_pixels;
  const int lines_a_row = std::max<int>(crtc.scan_lines_per_row, 1) * (crtc.double_scan ? 2 : 1);
  // 400 scan lines at 2 a row make 200 rows. The cap keeps the outline no taller than the frame.
  w.rows = std::min<int>(static_cast<int>(crtc.vertical_display) / lines_a_row, Frame::kHeight);
  // The matching scan line itself still belongs to the upper part, hence the + 1: a line compare
  // of 319 with 2 lines a row leaves 320 / 2 = 160 rows above the split. A compare value at or
  // past the display's end means no split.
  w.rows_above_split = crtc.line_compare < crtc.vertical_display
                           ? std::min<int>(static_cast<int>(crtc.line_compare + 1) / lines_a_row, w.rows)
                           : w.rows;
  // The attribute controller's mode decides whether panning also applies below the split; it is
  // not known here, so compose_debug_view sets this afterwards.
  w.split_x = 0;
  return w;
}

namespace {

constexpr Rgb kBackground{24, 24, 32};
constexpr Rgb kCaption{160, 200, 255};
constexpr Rgb kText{230, 230, 230};
constexpr Rgb kShownOutline{255, 255, 0};
constexpr Rgb kSplitOutline{0, 255, 255};
constexpr int kMargin = 4, kLine = 10;

std::string hex_list(const uint8_t* bytes, size_t count) {
  std::string out;
  // Room for a space, two digits and the terminating zero.
  char cell[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
    out += cell;
  }
  return out;
}

// A rectangle of the map, w pixels from (x, y) on, as the display walks
// memory: a line that runs past the map's right edge goes on at the left of
// the next one, and rows past the bottom wrap to the top.
void outline_in_map(Canvas& canvas, int map_x, int map_y, const ShownWindow& m, int x, int y, int w, int h, Rgb c) {
  // With no split the lower part has no rows, and this keeps its outline from appearing.
  if (h <= 0) return;
  y += x / m.map_width;
  x %= m.map_width;
  auto piece = [&](int px, int py, int pw) {
    // Draws one piece, cut again wherever it reaches the map's bottom. Each frame lies one pixel
    // outside the pixels it encloses, so they stay visible.
    for (int top = py % m.map_height, left = h; left > 0;) {
      const int rows = std::min(left, m.map_height - top);
      canvas.frame(map_x + px - 1, map_y + top - 1, pw + 2, rows + 2, c);
      left -= rows;
      top = 0;
    }
  };
  // In a 656-pixel map, a 320-pixel window at x = 500 has 156 pixels in this piece; the other 164
  // start at the left edge one line lower.
  const int first = std::min(w, m.map_width - x);
  piece(x, y, first);
  if (first < w) piece(0, y + 1, w - first);
}

}  // namespace

Canvas compose_debug_view(Vga& vga, const Frame& shown, const DebugState& state) {
  const CrtcLayout& crtc = vga.crtc_layout();
  const uint16_t start = vga.displayed_start_address();
  const AttributeRegisters& attr = vga.attribute_registers();
  const uint8_t panning = vga.panning_pixels();
  ShownWindow m = shown_window(crtc, start, panning);
  if (!(attr.mode_control & 0x20)) m.split_x = panning;  // the panning holds below the split too

  const CrtcRegisters& cr = vga.crtc_registers();
  const SequencerRegisters& seq = vga.sequencer_registers();
  const GraphicsRegisters& gc = vga.graphics_registers();
  const char* addressing = crtc.addressing == AddressingMode::Doubleword ? "doubleword"
                           : crtc.addressing == AddressingMode::Word    ? "word"
                                                                        : "byte";
  std::vector<std::string> lines;
  char line[200];
  std::snprintf(line, sizeof line, "frame %" PRIu64 "   PC time %" PRIu64 ".%06" PRIu64 " s%s", state.frame_number,
                state.time / kSecond, state.time % kSecond / kMicrosecond, state.paused ? "   PAUSED" : "");
  lines.push_back(line);
  // The first address is what the registers hold now, the second what the display reports using,
  // so a difference between them shows here.
  std::snprintf(line, sizeof line,
                "CRTC  start %04X (shown %04X)  offset %u (%d bytes a line, %s)  line compare %03X", cr.r[0x0C] << 8 | cr.r[0x0D],
                start, crtc.offset, m.line_bytes, addressing, crtc.line_compare);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "      preset row scan %02X  max scan line %02X  underline %02X  mode control %02X",
                cr.r[0x08], cr.r[0x09], cr.r[0x14], cr.r[0x17]);
  lines.push_back(line);
  lines.push_back("      00-18 " + hex_list(cr.r.data(), cr.r.size()));
  // Bit 2 of the memory mode turns odd/even addressing off when set, so its test reads the other
  // way round from chain-4's.
  std::snprintf(line, sizeof line, "SEQ   map mask %02X  memory mode %02X (chain-4 %s, odd/even %s)  clocking %02X",
                seq.map_mask, seq.memory_mode, (seq.memory_mode & 0x08) ? "on" : "off",
                (seq.memory_mode & 0x04) ? "off" : "on", seq.clocking_mode);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "GC    mode %02X (write %d, read %d)  rotate %02X  bit mask %02X  read map %d  misc %02X",
                gc.mode, gc.mode & 3, (gc.mode >> 3) & 1, gc.data_rotate, gc.bit_mask, gc.read_map_select & 3, gc.misc);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "      set/reset %02X  enable %02X  compare %02X  don't care %02X", gc.set_reset,
                gc.enable_set_reset, gc.color_compare, gc.color_dont_care);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "ATTR  mode %02X  pel panning %02X (%d pixels)  colour select %02X  overscan %02X",
                attr.mode_control, attr.pel_panning, panning, attr.color_select, attr.overscan);
  lines.push_back(line);
  std::snprintf(line, sizeof line, "DAC   pel mask %02X   misc output %02X", vga.dac_pel_mask(), vga.misc_output());
  lines.push_back(line);

  const int map_x = kMargin, map_y = kMargin + 12;
  const int right_x = map_x + m.map_width + 12;
  const int frame_y = map_y, dac_y = frame_y + Frame::kHeight + 16;
  constexpr int kSwatchW = 20, kSwatchH = 10;
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  // The text starts below the taller of the two columns: with a 400-line map that is 416 against
  // 392 for the colours, so 426.
  const int text_y = std::max(map_y + m.map_height, dac_y + 16 * kSwatchH) + 10;
  const int width = std::max(right_x + Frame::kWidth + kMargin, kMargin * 2 + static_cast<int>(longest) * 8);
  const int height = text_y + static_cast<int>(lines.size()) * kLine + kMargin;
  Canvas canvas(width, height, kBackground);

  // The DAC as the display looks pixels up in it.
  Rgb dac[256];
  // The pel mask is applied to the index, so a swatch shows what its pixel value looks like on
  // screen: under a mask of 0Fh, swatch 13h has the colour of entry 3.
  for (int i = 0; i < 256; ++i) {
    uint8_t e[3];
    vga.dac_entry(static_cast<uint8_t>(i & vga.dac_pel_mask()), e);
    dac[i] = {dac_to_8bit(e[0]), dac_to_8bit(e[1]), dac_to_8bit(e[2])};
  }

  char caption[120];
  std::snprintf(caption, sizeof caption, "video memory %d x %d", m.map_width, m.map_height);
  canvas.text(map_x, kMargin, caption, kCaption);
  for (int y = 0; y < m.map_height; ++y)
    for (int x = 0; x < m.map_width; ++x) {
      const int byte = y * m.line_bytes + x / 4 * m.column_bytes;
      if (byte > 0xFFFF) break;
      canvas.set(map_x + x, map_y + y, dac[vga.plane_byte(x % 4, static_cast<uint16_t>(byte))]);
    }
  // Drawn after the map, whose pixels would otherwise cover the outlines.
  outline_in_map(canvas, map_x, map_y, m, m.x, m.y, Frame::kWidth, m.rows_above_split, kShownOutline);
  outline_in_map(canvas, map_x, map_y, m, m.split_x, 0, Frame::kWidth, m.rows - m.rows_above_split, kSplitOutline);

  canvas.text(right_x, kMargin, "shown", kCaption);
  for (int y = 0; y < Frame::kHeight; ++y)
    for (int x = 0; x < Frame::kWidth; ++x) {
      const uint8_t* p = shown.pixel(x, y);
      canvas.set(right_x + x, frame_y + y, {p[0], p[1], p[2]});
    }
  if (m.rows_above_split < m.rows) {  // the split, marked on both sides of the picture
    canvas.fill(right_x - 8, frame_y + m.rows_above_split, 6, 1, kSplitOutline);
    canvas.fill(right_x + Frame::kWidth + 2, frame_y + m.rows_above_split, 6, 1, kSplitOutline);
  }

  canvas.text(right_x, dac_y - 12, "DAC", kCaption);
  // Sixteen colours a row, so entry 23h sits in column 3 of row 2. One pixel less each way leaves
  // a gap between swatches.
  for (int i = 0; i < 256; ++i)
    canvas.fill(right_x + i % 16 * kSwatchW, dac_y + i / 16 * kSwatchH, kSwatchW - 1, kSwatchH - 1, dac[i]);

  for (size_t i = 0; i < lines.size(); ++i)
    canvas.text(kMargin, text_y + static_cast<int>(i) * kLine, lines[i], kText);
  return canvas;
}

Canvas compose_help(std::string_view text) {
  // rows starts at 1 because text without a line break still fills one line.
  int columns = 0, rows = 1, column = 0;
  for (char c : text) {
    if (c == '\n') {
      ++rows;
      column = 0;
    } else {
      columns = std::max(columns, ++column);
    }
  }
  // The 14 leaves 8 pixels below the last glyph, as a line advances 10 but a glyph is only 8 high.
  Canvas canvas(columns * 8 + 16, rows * kLine + 14, Rgb{16, 16, 48});
  canvas.frame(0, 0, canvas.width, canvas.height, kCaption);
  canvas.text(8, 8, text, kText);
  return canvas;
}

}  // namespace pc::host
