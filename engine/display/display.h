#pragma once
/// \defgroup display display/: the planar display
/// The planar display: the unchained four-plane 256-colour mode, the screen
/// geometry and its tables (PLANE), VGA register control, hardware scrolling
/// and triple buffering (ADDIMG), the split screen (SPLIT), and block memory
/// copies (MEM).
///
/// Pixel (x, r) of the current page lies in plane x & 3, at byte
/// _POFF[r] + (x >> 2) of segment _VRAMSEG. Offsets are 16-bit and wrap.
/// @{

#include <cstdint>

#include "platform/dos.h"

// ---- Screen geometry (PLANE) ----

/// Entries of the row table _PYOFF: rows of all four pages of the tallest layout.
constexpr uint16_t kRowTableSize = 800;

extern uint16_t _VRAMSEG;  ///< segment of video memory, 0xA000 once Vga_Plane has run
extern uint16_t _VBPL;     ///< bytes per virtual line in each plane: twice the CRT offset
extern uint16_t _VTR;      ///< rows per page of the current layout
extern uint16_t _VBPP;     ///< bytes per page in each plane, _VBPL x _VTR (16-bit)
/// _PYOFF[r] = r x _VBPL, wrapping in 16 bits, for r = 0..799.
extern pc::FarArray<uint16_t, kRowTableSize> _PYOFF;
/// _PPOFF[n] points at _PYOFF[n x _VTR]: *_PPOFF[n] is page n's first offset.
extern pc::FarPtr<uint16_t> _PPOFF[4];
/// The page drawing goes to: a copy of one _PPOFF entry.
extern pc::FarPtr<uint16_t> _POFF;
/// The clip window, inclusive, in page coordinates: its left column.
extern int16_t _XL;
extern int16_t _YL;  ///< The clip window's top row.
extern int16_t _XR;  ///< The clip window's right column.
extern int16_t _YR;  ///< The clip window's bottom row.
/// Nonzero: the Tseng Labs ET3000 way of pel panning (see Hard_Scroll).
extern uint8_t _ET3000;
/// Nonzero: fills read each byte before writing it, so that the graphics
/// controller's logical function combines the colour with the old pixels.
extern uint8_t LogicFlag;

/// Planar 320 x 200 mode with four cleared pages and the clip window on page 0.
void Vga_Plane();
/// Unchained addressing: chain-4 and odd/even off, byte addressing.
void Plane_Mode();
/// Back to the chained addressing of mode 13h, without a mode set.
void Pack_Mode();
/// BIOS set video mode with the argument in AX.
void Set_Mode(uint16_t mode);
/// Map mask 15, then 80 x 25 text. The screen globals keep their values.
void Text_Mode();
/// Sequencer Map Mask := low byte of mask (bit n enables plane n).
void setMapMask(uint16_t mask);
/// Sets the line width (rounded down to 8 pixels) and page height, rebuilds the
/// row and page tables, and returns the virtual line width in pixels. _POFF is
/// left alone.
int16_t Set_Xy(int16_t width, int16_t height);

/// The screen column a planar blitter is at as it goes right along a row: the
/// map mask of its plane and its byte in each plane line. The mask is 11h moved
/// left by the plane, so that rotating it left a column at a time keeps the
/// plane in the low four bits, and its top bit says the next column starts the
/// next byte.
struct PlaneColumn {
  /// The column of pixel x on the line that starts at line_offset.
  PlaneColumn(uint16_t line_offset, uint16_t x) : byte(static_cast<uint16_t>(line_offset + (x >> 2))), mask(mask_of(x)) {}
  /// The mask of pixel column x.
  static uint8_t mask_of(uint16_t x) { return static_cast<uint8_t>(0x11 << (x & 3)); }
  /// One column to the right; true when that is the next byte.
  bool next() {
    const bool next_byte = (mask & 0x80) != 0;
    mask = static_cast<uint8_t>((mask << 1) | (mask >> 7));
    if (next_byte) ++byte;
    return next_byte;
  }
  /// The byte of the column in each plane line.
  uint16_t byte;
  /// The map mask of the column's plane, 11h moved left by the plane.
  uint8_t mask;
};

// ---- Register control and hardware scrolling (ADDIMG) ----

/// CRT Offset := low byte of value; _VBPL := twice that byte.
void setVOPL(uint16_t value);
/// count bytes of colour from segment:offset (read-before-write with LogicFlag).
void imgHFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t color);
/// Shows video memory from address and returns at the start of the next
/// vertical retrace, with the new address in force.
void setStAdd(uint16_t address);
/// setStAdd, then count colours from palette into the DAC from index first.
void setStAddPal(uint16_t address, uint8_t first, uint16_t count, pc::FarPtr<uint8_t> palette);
/// Puts pixel column x of virtual row y at the display's top-left.
void Hard_Scroll(uint16_t x, uint16_t y);
/// Graphics Mode register: write mode := mode (bits 0 and 1), the rest kept.
void writeMode(uint16_t mode);
/// Latches := latch, then Data Rotate/Function Select := first | second.
void setFunction(uint16_t first, uint16_t second, uint16_t latch);
/// Latches := latch, then Bit Mask := mask.
void setBitMask(uint16_t mask, uint16_t latch);
/// Loads all four latches with value through the scratch byte 0xFFFF.
void setVGA4Latch(uint16_t value);
/// 8 rows of 2 bytes: source bytes 2k, 2k + 1 to destination + k x pitch.
void p8x8BlockCp(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
                 uint16_t pitch);

// ---- Block memory copies (MEM) ----
// Byte by byte in ascending order; offsets wrap inside their segments. In video
// memory with write mode 1 each byte moved is four pixels through the latches.

/// A rectangle of width bytes by rows rows, each row src_stride bytes after the one before in the source and dst_stride in the destination.
void mem2DCp(uint16_t src_segment, uint16_t src_offset, uint16_t src_stride, uint16_t width, uint16_t rows,
             uint16_t dst_segment, uint16_t dst_offset, uint16_t dst_stride);
/// count bytes from src_segment:src_offset to dst_segment:dst_offset.
void memCopy(uint16_t src_segment, uint16_t src_offset, uint16_t count, uint16_t dst_segment,
             uint16_t dst_offset);
/// memCopy with the destination first.
void memtomem(uint16_t dst_segment, uint16_t dst_offset, uint16_t count, uint16_t src_segment,
              uint16_t src_offset);
/// count bytes from the far buffer src to the far buffer dst.
void SMem_Copy(pc::FarPtr<uint8_t> dst, pc::FarPtr<uint8_t> src, uint16_t count);

// ---- Pixels, fills and bars (PIXEL, BAR) ----
// Write mode 0. With LogicFlag nonzero every byte written is read first, so
// the logical function chosen with setFunction combines the colour with the
// pixels already there. CPut_Pixel and CBar clip to the window; the others
// trust their coordinates (offsets wrap inside the video segment).

/// Pixel XPos of the row that starts at offOfY; the Map Mask is left on its plane.
void Pix_Put(uint16_t offOfY, uint16_t XPos, uint16_t color);
/// Pixel (x, y) of the current page when it lies inside the clip window.
void CPut_Pixel(int16_t x, int16_t y, uint16_t color);
/// The colour (0..255) of pixel XPos of the row at offOfY; Read Map Select is
/// left on its plane.
uint16_t Get_Pix(uint16_t offOfY, uint16_t XPos);
/// Pixels x1..x2 (inclusive, unsigned) of ys rows vbpl bytes apart from the
/// row at offOfY. Nothing when ys is 0 or x1 > x2.
void pImgFill(uint16_t offOfY, uint16_t x1, uint16_t vbpl, uint16_t x2, uint16_t ys, uint16_t color);
/// pImgFill reading every byte before it writes it (reached through pImgFill
/// when LogicFlag is set).
void pImgFill_L(uint16_t offOfY, uint16_t x1, uint16_t vbpl, uint16_t x2, uint16_t ys, uint16_t color);
/// The rectangle with inclusive corners (x1, y1), (x2, y2), in either order,
/// clipped to the window, on the current page.
void CBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color);

// ---- Split screen (SPLIT) ----
// Below a chosen display row the CRT controller starts again at video memory
// address 0 (the line compare), and the attribute controller does not pan
// there, so a status bar drawn once at the bottom of the screen stays put
// while the pages above it flip and scroll. The split region's rows lie
// _VBPL bytes apart from address 0; the pages move up in memory to make room.

/// The display rows a full screen shows: the split region ends at the bottom one.
constexpr int16_t kScreenRows = 200;

/// Rows of the split region: 0 until Split_Screen sets one, and kept by
/// Hide_Split so that Show_Split brings the same region back.
extern int16_t _SPLIT_ROWS;

/// Row table of the split region: _SPYOFF[r] = r x _VBPL (16-bit), the offset
/// of its row r, for r = 0..199.
extern pc::FarArray<uint16_t, kScreenRows> _SPYOFF;

/// What drawing into one region of the screen needs: its row table (for
/// _POFF) and its clip window (for _XL, _YL, _XR, _YR), inclusive.
struct ScreenRegion {
  /// The offset of the region's row r is rows[r].
  pc::FarPtr<uint16_t> rows;
  /// Left column of the clip window.
  int16_t left;
  /// Top row of the clip window.
  int16_t top;
  /// Right column of the clip window.
  int16_t right;
  /// Bottom row of the clip window.
  int16_t bottom;
};

/// Shows video memory from address 0 on display rows line..199, unpanned.
/// line is clamped to 1..200 (200: no rows split off). Programs the line
/// compare (CRTC 18h, with bit 8 in the overflow register 07h and bit 9 in
/// the maximum scan line register 09h) as the last scan line above the split,
/// counting the scan lines each row is shown on (two in the planar mode);
/// sets the attribute controller's pel-panning compatibility bit (mode
/// control 10h bit 5); and rebuilds _PYOFF so that every page starts
/// _SPLIT_ROWS x _VBPL bytes up, above the split region (_PPOFF, _POFF and
/// Hard_Scroll follow). Call it after Set_Xy, which puts the pages back at 0.
void Split_Screen(int16_t line);
/// Line compare off (3FFh): the whole screen shows the pages. The layout stays.
void Hide_Split();
/// Brings back the split region of the last Split_Screen.
void Show_Split();
/// The split region: its row table _SPYOFF and the clip window of its
/// _SPLIT_ROWS rows, 320 pixels wide (an empty window, bottom above top, when
/// there is no split).
ScreenRegion Split_Region();
/// Page n (0..3) above the split: its row table _PPOFF[n] and the clip window
/// of the virtual line's width and the rows shown above the split region.
ScreenRegion Page_Region(int16_t page);
/// Makes region the drawing target: _POFF := its rows, the clip window := its.
void Use_Region(const ScreenRegion& region);

// ---- Triple buffering (ADDIMG) ----
// Pages 0, 1 and 2 take turns: one is shown, one may wait for the next
// vertical retrace to be shown (the VGA takes a new start address only at the
// start of a retrace), and the program draws into the third, so it need not
// wait for the retrace after each frame. Whether the retrace has come is read
// from Input Status 0 bit 7, the vertical interrupt flag, which Triple_Flip
// clears and arms (CRTC 11h bits 4 and 5) with each start address it writes.

/// Shows page 0 (waiting for the retrace that takes it) and makes page 1 the
/// drawing page (_POFF := _PPOFF[1]). Returns 1, or 0 with nothing changed
/// when three pages of the geometry do not fit the row table or one plane.
int16_t Triple_Init();
/// Hands the drawing page to the display: its first offset becomes the start
/// address, taken at the next retrace, and the page after it becomes the
/// drawing page (_POFF). Waits only while the page it would draw into next
/// is still on the screen, because the page handed over last has not been
/// taken yet; then it waits for that retrace. Should a retrace begin while
/// the two bytes of the address are written, it may have taken half of them,
/// so the flip waits for the next retrace, which takes both.
void Triple_Flip();
/// The page drawing goes to (0..2).
int16_t Triple_Drawn();
/// The page on the screen (0..2): the last one a retrace has taken.
int16_t Triple_Shown();

/// @}
