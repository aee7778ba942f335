#pragma once
/// \defgroup text text/: one-bit images, the font printer and the score board
/// Text and the score board: one-bit images in one colour on the planar screen
/// (bit_image.cpp), the 8 x 8 font printer and its global object (print.cpp),
/// and the score board (score.cpp).
///
/// Glyphs are the video BIOS's graphics font that interrupt vector 43h points
/// to: 256 glyphs of 8 bytes, byte r of a glyph its row r, bit 7 the leftmost
/// pixel.
/// @{

#include <cstdint>

#include "platform/dos.h"
#include "sprite/sprite.h"

// ---- Bit-image copies (bit_image.cpp) ----

/// The counters of both copies are 8-bit signed: a count of bytes per row or
/// of rows outside 1..127 draws nothing, and no port is written.
constexpr uint16_t kMaxBitImageCount = 127;

/// Any pixel x, bits most significant first, opaque: set bits in color, clear
/// bits in 0. As with the 16-bit clears of the original, which take the pixel
/// four to the right along, the four pixels right of the image are cleared
/// too, in every row, while they lie on the line (vbpl bytes from offOfY). The
/// Map Mask is left on the plane after the last column.
void pBitImgCp(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t ys, uint16_t offOfY, uint16_t XPos,
               uint16_t vbpl, uint8_t color);
/// Byte-aligned (XPos is a byte column, 4 pixels) and transparent: each
/// half-byte of a source byte is a plane mask, the high half-byte first. Pixel
/// k of a source byte's eight shows its bit 4, 5, 6, 7, 0, 1, 2, 3. The Map
/// Mask is left at the low half-byte of the last source byte.
void pFBitImgCp(uint16_t sseg, uint16_t soff, uint8_t bbpl, uint8_t ys, uint16_t offOfY, uint16_t XPos,
                uint16_t vbpl, uint8_t color);

// ---- The font printer (print.cpp) ----

/// The glyph cell: one character every 8 pixels, 8 rows high.
constexpr int16_t kGlyphSize = 8;

/// Strings are zero-terminated, on the current page (_POFF), one glyph copy a
/// character (two with a shadow). A copy is made only where its whole 8 x 8
/// cell lies on the page (columns 0 .. 4 * _VBPL - 1, rows 0 .. _VTR - 1):
/// nothing wraps onto the next line or into another page. The string is read
/// no further than its first character that starts right of the page, so a
/// string without its terminator ends there too. A null string draws nothing.
class Print {
 public:
  /// FontPtr := interrupt vector 43h.
  Print();

  /// Opaque glyphs (clear bits in 0) with the top-left at (x, y).
  void StringPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc) const;
  /// With a shadow in bc one pixel right and down, each character's shadow
  /// drawn before it; bc 0: no shadow.
  void StringCPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc, uint16_t bc) const;
  /// Through pFBitImgCp at byte column (x + 8i) / 4: transparent, on the
  /// 4-pixel boundary at or left of the character's x, in the half-byte bit
  /// order of that copy.
  void StringFPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc) const;

  /// The same for text of the host program (its bytes are character codes).
  void StringPrint(int16_t x, int16_t y, const char* str, uint16_t fc) const;
  /// StringCPrint of host text.
  void StringCPrint(int16_t x, int16_t y, const char* str, uint16_t fc, uint16_t bc) const;
  /// StringFPrint of host text.
  void StringFPrint(int16_t x, int16_t y, const char* str, uint16_t fc) const;

  pc::FarPtr<uint8_t> FontPtr;  ///< the font; not owned
};

/// The printer every part of the program shares, made before main runs.
extern class Print Print;

/// What the printers share.
namespace text {
/// True when the rectangle of width x height pixels at (x, y) lies wholly on
/// the current page, and its rows have entries in the row table _POFF points
/// into (the pages' _PYOFF or the split region's _SPYOFF).
bool on_page(int32_t x, int32_t y, int32_t width, int32_t height);
}  // namespace text

// ---- The score board (score.cpp) ----

/// The entries of VorlanSprite.
constexpr uint16_t kVorlanSprites = 15;
/// The application's sprite array; the board draws entries 4 to 9 and 11 of
/// it, raw (decoded) as the application leaves them.
extern sprites VorlanSprite[kVorlanSprites];

/// The score board: the figures of a game and the board that shows them.
class Score {
 public:
  /// Two rows of sprites and the texts "01" and "04" (colour 115), with the
  /// board's top-left reference point at (x, y) of the current page. Sprites
  /// follow COPY_MODE. An entry without pixels to draw (null image, a width or
  /// height below 1, or still encoded) and an element not wholly on the page
  /// are left out.
  void ViewScoreBoard(int16_t x, int16_t y) const;

  /// HiScore := value.
  void SetHiScore(uint32_t value) { HiScore = value; }
  /// Score := value.
  void SetScore(uint32_t value) { Score = value; }
  /// Adds to the score, which stops at the largest value rather than wrap to a small one.
  void AddScore(uint32_t value) { Score = value > UINT32_MAX - Score ? UINT32_MAX : Score + value; }
  /// Stage := value.
  void SetStage(int8_t value) { Stage = value; }
  /// Round := value.
  void SetRound(int8_t value) { Round = value; }
  /// Player := value.
  void SetPlayer(int8_t value) { Player = value; }
  /// PlayerPower := value.
  void SetPlayerPower(int16_t value) { PlayerPower = value; }
  /// Weapon := value.
  void SetWeapon(int16_t value) { Weapon = value; }
  /// Defence := value.
  void SetDefence(int16_t value) { Defence = value; }

  uint32_t HiScore = 0;  ///< The best score. Kept for the game; the board does not draw it.
  uint32_t Score = 0;  ///< The score. Kept for the game; the board does not draw it.
  int8_t Stage = 0;  ///< The stage. Kept for the game; the board does not draw it.
  int8_t Round = 0;  ///< The round. Kept for the game; the board does not draw it.
  int8_t Player = 0;  ///< The player. Kept for the game; the board does not draw it.
  int16_t PlayerPower = 0;  ///< The player's power. Kept for the game; the board does not draw it.
  int16_t Weapon = 0;  ///< The weapon. Kept for the game; the board does not draw it.
  int16_t Defence = 0;  ///< The defence. Kept for the game; the board does not draw it.
  int16_t Magic = 0;  ///< The magic. Kept for the game; the board does not draw it.
};

/// @}
