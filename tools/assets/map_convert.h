#pragma once
// Map files and Tiled maps: a map file exported as a Tiled map (.tmx, .tmj
// and the tile sheet as a PNG), a Tiled map imported as a map file, and a map
// file drawn as a picture.
//
// An export's tile set is the file's whole 320 x 200 sheet of 1000 tiles in
// its numbering; cell (c, r) shows tile (cell & 0xFF), as the scroller does.
// What Tiled has no place for travels in custom properties, so that an import
// of the export gives back the same file byte for byte:
//   map "name", "pcx-name"     the header's names (as "name-bytes",
//                              "pcx-name-bytes", base64 of all 13 bytes, when
//                              they are not plain text ending in zeros)
//   map "tile-number"          the header's TileNumber
//   map "attributes"           the 4 bytes a cell of attribute data, row by
//                              row, zlib-compressed and base64-encoded; absent
//                              when they are all zero
//   map "palette-high-bits"    the top two bits of each palette byte (which
//                              the DAC does not take), when any is set
//   layer "cell-high-bytes"    the high byte of each cell, when any is set
// An import takes every property it finds and writes zeros (and 1000 for
// "tile-number") for those that are absent.

#include <optional>
#include <string>

#include "tools/assets/colours.h"
#include "tools/assets/engine_files.h"
#include "tools/assets/tiled.h"

namespace assets {

// The map's picture: MapX x 8 by MapY x 8 pixels of colour indices.
IndexedPicture map_picture(const MapFile& file);

// The Tiled map of an export whose tile sheet is `sheet_name`, and the sheet.
tiled::Map export_map(const MapFile& file, const std::string& tileset_name, const std::string& sheet_name);
IndexedPicture tile_sheet(const MapFile& file);

struct ImportOptions {
  std::optional<Palette> palette;   // map the tiles onto it
  std::optional<std::string> name;  // the map's name, before any property's
  std::string default_name;         // the name when neither gives one
};

// Reads what a Tiled map names (tile set files, the tile set's picture)
// relative to the map's file.
struct TiledFiles {
  virtual ~TiledFiles() = default;
  virtual std::vector<uint8_t> read(const std::string& relative_to, const std::string& name) = 0;
};

// The map file of a parsed Tiled map at `path`; Failure naming the file and
// the place for what a map file cannot hold. Warnings (what is left out) go
// to `warnings`.
MapFile import_map(const std::string& path, const tiled::Map& map, TiledFiles& files, const ImportOptions& options,
                   std::vector<std::string>& warnings);

}  // namespace assets
