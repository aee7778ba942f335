#pragma once
// The demo's sprites, in the shared palette, colour 0 transparent:
//   0        a stone block, 42 x 42, that the demo stacks in the tile ring
//   1, 2, 3  Vorlan the little dragon in flight (wings up, level, down), 20 x 20
//   4 .. 9   the score board's pieces; 11 its digit cell
//   10       a gold star for the zoom and rotation examples
//   12 .. 14 a coin turning
// The board's pieces fit the room its layout leaves each of them.

#include <vector>

#include "tools/lib/pixel_art.h"

namespace art {

constexpr int kSpriteCount = 15;

// Room for each board piece: the layout's next element on the same row, and
// rows 4..12 and 13..19 of the board (the band under rows 20..23 is not
// redrawn every frame, so nothing may reach it).
struct Room {
  int entry;
  int width;
  int height;
};
constexpr Room kBoardRoom[] = {{4, 18, 9}, {5, 46, 9}, {6, 56, 9}, {7, 48, 7}, {8, 48, 7}, {9, 12, 7}, {11, 8, 9}};

std::vector<IndexedImage> vorlan_sprites();

// A sheet for people to look at: the sprites in rows of five, each in a cell
// of 60 x 56 under its entry number, on a chequered ground where colour 0
// leaves it showing; everything scaled by 3.
constexpr int kSheetCellWidth = 60;
constexpr int kSheetCellHeight = 56;
constexpr int kSheetLabelRows = 9;   // the sprite's top-left is at (2, 9) of its cell
constexpr int kSheetPerRow = 5;
constexpr int kSheetScale = 3;
IndexedImage sprite_sheet(const std::vector<IndexedImage>& sprites);

// The same sheet for sprites of any size and palette, as 8-bit RGB: the
// sheet's own colours from the shared palette, the sprites' from theirs.
// Cells grow to hold the largest sprite; the scale drops from 3 to 2 or 1
// when the sheet would be wider or higher than kLargestSheetSide.
constexpr int kLargestSheetSide = 8192;
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
RgbPicture sprite_sheet_rgb(const std::vector<IndexedImage>& sprites, const Palette& palette);

}  // namespace art
