#pragma once
// The demo's world: a side-scrolling landscape drawn procedurally as one
// picture that repeats every kWorldColumns map columns, cut into 8 x 8 tiles
// and turned into a map of cells that name at most 256 different tiles.
//
// Rows of the map (8 pixels each): 0..21 are shown by the scroller, 22..24
// are stored only. From the top: sky with clouds, far mountains, hills, a
// line of woods, then the ground (grass, soil, rocks and bricks) with trees,
// columns and ruins standing on it.

#include <cstdint>
#include <vector>

#include "tools/lib/pixel_art.h"

namespace art {

constexpr int kTile = 8;
constexpr int kWorldColumns = 320;
constexpr int kWorldRows = 25;
constexpr int kShownRows = 22;
constexpr int kWorldWidth = kWorldColumns * kTile;
constexpr int kWorldHeight = kWorldRows * kTile;
constexpr int kCellTiles = 256;  // a cell names a tile by its low byte
constexpr int kSheetColumns = 40;
constexpr int kSheetRows = 25;
constexpr int kSheetTiles = kSheetColumns * kSheetRows;

// The world picture, kWorldWidth x kWorldHeight, with the picture's pixel
// column x showing the world's column x - shift (modulo the width): every
// shift shows the same endless loop, cut elsewhere.
IndexedImage render_world(int shift = 0);

struct TileMap {
  int columns = 0;
  int rows = 0;
  std::vector<uint16_t> cells;       // row by row: cells[r * columns + c], tile numbers 0..255
  std::vector<IndexedImage> tiles;   // kSheetTiles tiles of 8 x 8
};

// The world cut into tiles: the first 256 tiles of the sheet are the
// different tiles of the world, in the order they first appear row by row;
// the rest of the sheet shows a stretch of the world built from them.
// Throws std::runtime_error if the world ever needed more than 256 tiles.
TileMap build_world_map();

// The map as its cells and tiles draw it, columns x 8 by rows x 8.
IndexedImage map_picture(const TileMap& map);
// The 320 x 200 sheet of all tiles, tile t at row t / 40, column t % 40.
IndexedImage tile_sheet(const TileMap& map);

}  // namespace art
