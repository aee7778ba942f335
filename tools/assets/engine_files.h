#pragma once
// The engine's own files, read and written through the engine: the sprite
// data file, PCX, CEL and SED pictures and palette files through its loaders
// and savers on the emulated PC, map files through the map format's parse,
// check and layout functions.

#include <cstdint>
#include <string>
#include <vector>

#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "tools/assets/colours.h"

namespace assets {

// A picture of colour indices, row after row.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// ---- Sprite data files ----

struct SpriteEntry {
  uint16_t size = spritefile::kEmptySize;  // 4 + the data bytes
  int16_t x = 0, y = 0;
  std::vector<uint8_t> data;  // raw or run-length encoded, as stored
  bool raw() const { return spritefile::is_raw(size, x, y); }
};

struct SpriteFile {
  Palette palette{};
  std::vector<SpriteEntry> entries;
  size_t trailing_bytes = 0;  // after the last whole entry: not an entry
};

SpriteFile read_sprite_file(const std::string& path);
// The entry's x * y pixels; Failure naming the file and entry when its data
// do not give them.
IndexedPicture entry_pixels(const SpriteEntry& entry, const std::string& path, size_t index);
// One entry per picture, raw, or with `encode` run-length encoded where that
// is shorter (the engine's encoder decides); the file's palette.
void write_sprite_file(const std::string& path, const Palette& palette, const std::vector<IndexedPicture>& pictures,
                       bool encode);

// ---- PCX, CEL and SED pictures ----

enum class PictureKind { Png, Pcx, Cel, Sed };
// By extension (case does not matter); false for another.
bool picture_kind(const std::string& path, PictureKind& kind);
const char* kind_name(PictureKind kind);

// The picture's pixels (decoded) and palette.
IndexedPicture read_engine_picture(const std::string& path, PictureKind kind, Palette& palette);
void write_engine_picture(const std::string& path, PictureKind kind, const IndexedPicture& picture,
                          const Palette& palette);

// ---- Palette files ----

Palette read_palette_file(const std::string& path);
void write_palette_file(const std::string& path, const Palette& palette);

// ---- Map files ----

struct MapFile {
  map header{};
  std::vector<uint16_t> cells;       // MapX x MapY, row by row
  std::vector<uint8_t> tiles;        // kTileBlocks x 64 bytes
  std::vector<uint8_t> attributes;   // 4 per cell
  Palette palette{};
  size_t trailing_bytes = 0;         // after the palette: not read by the loader
};

// A map file as the loader takes it. False, and why in error, for a file the
// loader refuses or one that ends before its palette.
bool parse_map_file(const uint8_t* data, size_t size, MapFile& out, std::string& error);
MapFile read_map_file(const std::string& path);
std::string map_file_bytes(const MapFile& file);

// Any file that carries a palette: a palette file (the engine's or JASC),
// a GIMP palette, a PNG (colour map or swatch), a sprite data file, a map
// file, a PCX, CEL or SED picture; by extension, and by content for ".pal".
Palette read_any_palette(const std::string& path);

}  // namespace assets
