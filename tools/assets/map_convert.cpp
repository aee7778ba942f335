// Map files to Tiled maps and back, and map pictures.
#include "tools/assets/map_convert.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "tools/assets/files.h"

namespace assets {
namespace {

constexpr int kTile = mapfile::kTileSize;
constexpr int kSheetWidth = mapfile::kSheetColumns * kTile;
constexpr int kSheetHeight = mapfile::kSheetRows * kTile;
constexpr uint32_t kRows = 25;  // the scroller's maps: 22 rows shown, 3 stored below
constexpr int kCellTiles = 256;  // a cell names a tile by its low byte
constexpr size_t kNameBytes = sizeof map::Name;
constexpr char kLayerName[] = "cells";

// Properties.
constexpr char kName[] = "name";
// The two "-bytes" keys hold all 13 bytes of a name in base64, for names that are not plain text.
// On import they win over the text keys.
constexpr char kNameBytes_[] = "name-bytes";
constexpr char kPcxName[] = "pcx-name";
constexpr char kPcxNameBytes[] = "pcx-name-bytes";
constexpr char kTileNumber[] = "tile-number";
constexpr char kAttributes[] = "attributes";
constexpr char kPaletteHighBits[] = "palette-high-bits";
constexpr char kCellHighBytes[] = "cell-high-bytes";

std::string where(uint32_t column, uint32_t row) {
  return "column " + std::to_string(column) + ", row " + std::to_string(row);
}

// A name that is plain text: printable characters, at most 12, then zeros only.
bool plain_name(const char (&name)[kNameBytes]) {
  // The length is bounded because a name that fills all 13 bytes has no ending zero; such a name
  // is not plain.
  const size_t length = strnlen(name, kNameBytes);
  if (length == kNameBytes) return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] < 0x20 || name[i] > 0x7E) return false;
  // Bytes behind the first zero count too: "AB", a zero and then "C" would come back as just "AB"
  // from a text property, so such a name must go out as bytes.
  for (size_t i = length; i < kNameBytes; ++i)
    if (name[i] != 0) return false;
  return true;
}

// Stores a name under one key at most. Plain text stays readable and editable in Tiled, anything
// else goes out as all 13 bytes, and a name of zeros only writes no property.
void put_name(tiled::Properties& p, const char* text_key, const char* bytes_key, const char (&name)[kNameBytes]) {
  if (plain_name(name)) {
    if (name[0] != 0) p[text_key] = name;
  } else {
    p[bytes_key] = tiled::base64_encode(std::vector<uint8_t>(name, name + kNameBytes));
  }
}

// True for an empty vector as well, so data without any bytes write no property.
bool all_zero(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Compresses first and encodes after, since a property is text; unpacked undoes the two steps in
// the reverse order.
std::string packed(const std::vector<uint8_t>& bytes) { return tiled::base64_encode(tiled::zlib_compress(bytes)); }

// A packed property of exactly `size` bytes; nothing (and a warning) when it is there but does not fit.
std::optional<std::vector<uint8_t>> unpacked(const tiled::Properties& p, const char* key, size_t size,
                                             const std::string& path, std::vector<std::string>& warnings) {
  // A missing property is the normal case, as export leaves out data that are all zero; it gives
  // no warning and the caller uses zeros.
  const auto it = p.find(key);
  if (it == p.end()) return std::nullopt;
  std::vector<uint8_t> packed_bytes, bytes;
  // The size follows from the map as it is now. A map of 10 x 25 cells carries 250 high bytes;
  // widened to 12 columns it needs 300, and the old 250 no longer belong to the same cells, so
  // none of them are used.
  if (!tiled::base64_decode(it->second, packed_bytes) || !tiled::inflate_bytes(packed_bytes, size, bytes) ||
      bytes.size() != size) {
    warnings.push_back(path + ": property \"" + key + "\" does not hold the " + std::to_string(size) +
                       " bytes this map needs (was the map resized?): zeros are written instead");
    return std::nullopt;
  }
  return bytes;
}

// The reverse of put_name: the bytes key first, then the text key, then the fallback. Failures
// name the map's path and the property.
void take_name(const tiled::Properties& p, const char* text_key, const char* bytes_key, const std::string& fallback,
               char (&name)[kNameBytes], const std::string& path) {
  // Clearing all 13 bytes first leaves zeros behind a shorter text, and the copy below stops at
  // 12, so a name from text always ends in a zero.
  std::memset(name, 0, kNameBytes);
  if (const auto it = p.find(bytes_key); it != p.end()) {
    std::vector<uint8_t> bytes;
    if (!tiled::base64_decode(it->second, bytes) || bytes.size() != kNameBytes)
      fail(path + ": property \"" + bytes_key + "\" is not base64 of 13 bytes");
    std::memcpy(name, bytes.data(), kNameBytes);
    return;
  }
  const auto it = p.find(text_key);
  const std::string text = it != p.end() ? it->second : fallback;
  // Only a text that stands in the map is refused for its length; a fallback that is too long is
  // cut to 12 bytes without a message.
  if (it != p.end() && text.size() > kNameBytes - 1)
    fail(path + ": property \"" + text_key + "\" is " + std::to_string(text.size()) +
         " bytes long: a map file keeps at most 12");
  std::memcpy(name, text.data(), std::min(text.size(), kNameBytes - 1));
}

struct Sheet {
  int columns = 0;
  int count = 0;
};

// Where tile `id` of the tile set lies in its picture.
void tile_origin(const tiled::Tileset& t, int columns, int id, int& x, int& y) {
  // The margin comes once, the spacing between neighbours. With margin 1, spacing 2 and 4 columns,
  // tile 6 is in column 2 of row 1: x = 1 + 2 * 10 = 21, y = 1 + 1 * 10 = 11.
  x = t.margin + (id % columns) * (kTile + t.spacing);
  y = t.margin + (id / columns) * (kTile + t.spacing);
}

}  // namespace

// Draws the whole map, stored rows included, as palette indices. It relies on cells holding MapX x
// MapY entries and on tiles holding at least the 256 blocks a low byte can name.
IndexedPicture map_picture(const MapFile& file) {
  IndexedPicture picture;
  const uint32_t columns = file.header.MapX, rows = file.header.MapY;
  picture.width = static_cast<int>(columns * kTile);
  picture.height = static_cast<int>(rows * kTile);
  picture.pixels.resize(size_t(picture.width) * picture.height);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c) {
      // The high byte is no part of the tile number: cell 0x0312 shows tile 0x12 = 18, whose
      // pixels start at byte 18 * 64 = 1152.
      const uint8_t* tile = file.tiles.data() + size_t(file.cells[size_t(r) * columns + c] & 0xFF) * mapfile::kTileBytes;
      for (int y = 0; y < kTile; ++y)
        std::memcpy(&picture.pixels[(size_t(r) * kTile + y) * picture.width + c * kTile], tile + y * kTile, kTile);
    }
  return picture;
}

// Lays all blocks out in the fixed grid that export_map describes in its tile set, so tile id t
// there is block t here. Import recognises this exact size and then keeps the block numbers.
IndexedPicture tile_sheet(const MapFile& file) {
  IndexedPicture sheet;
  sheet.width = kSheetWidth;
  sheet.height = kSheetHeight;
  sheet.pixels.resize(size_t(kSheetWidth) * kSheetHeight);
  for (uint32_t t = 0; t < mapfile::kTileBlocks; ++t) {
    const int x0 = static_cast<int>(t % mapfile::kSheetColumns) * kTile;
    const int y0 = static_cast<int>(t / mapfile::kSheetColumns) * kTile;
    for (int y = 0; y < kTile; ++y)
      std::memcpy(&sheet.pixels[size_t(y0 + y) * kSheetWidth + x0], file.tiles.data() + t * 64 + y * kTile, kTile);
  }
  return sheet;
}

// Builds only the description of the map; the picture called sheet_name must be the one from
// tile_sheet for the tile ids to match. What Tiled has no place for goes into properties, so that
// import_map can restore it.
tiled::Map export_map(const MapFile& file, const std::string& tileset_name, const std::string& sheet_name) {
  tiled::Map out;
  out.width = static_cast<int>(file.header.MapX);
  out.height = static_cast<int>(file.header.MapY);
  out.tile_width = out.tile_height = kTile;
  tiled::Tileset t;
  t.first_gid = 1;
  t.name = tileset_name;
  t.tile_width = t.tile_height = kTile;
  t.tile_count = static_cast<int>(mapfile::kTileBlocks);
  t.columns = static_cast<int>(mapfile::kSheetColumns);
  t.image = sheet_name;
  t.image_width = kSheetWidth;
  t.image_height = kSheetHeight;
  out.tilesets.push_back(t);

  tiled::Properties& p = out.properties;
  put_name(p, kName, kNameBytes_, file.header.Name);
  put_name(p, kPcxName, kPcxNameBytes, file.header.PcxName);
  p[kTileNumber] = std::to_string(file.header.TileNumber);
  // Left out when all zero, because import fills in zeros for a missing property.
  if (!all_zero(file.attributes)) p[kAttributes] = packed(file.attributes);
  std::vector<uint8_t> high_bits(file.palette.size());
  // The palette's lower six bits are taken from the picture on import, so just the top two are
  // kept here. An entry of 0xC5 gives 3, and import_map joins it again as 0x05 | 3 << 6 = 0xC5.
  for (size_t i = 0; i < high_bits.size(); ++i) high_bits[i] = file.palette[i] >> 6;
  if (!all_zero(high_bits)) p[kPaletteHighBits] = packed(high_bits);

  tiled::Layer layer;
  layer.name = kLayerName;
  layer.kind = "tilelayer";
  layer.width = out.width;
  layer.height = out.height;
  std::vector<uint8_t> high_bytes(file.cells.size());
  for (size_t i = 0; i < file.cells.size(); ++i) {
    // Gid 0 means an empty cell in Tiled, so tile 0 becomes gid 1, in step with first_gid above.
    // Cell 0x0305 gives gid 6 and high byte 3.
    layer.gids.push_back((file.cells[i] & 0xFFu) + 1);
    high_bytes[i] = static_cast<uint8_t>(file.cells[i] >> 8);
  }
  if (!all_zero(high_bytes)) layer.properties[kCellHighBytes] = packed(high_bytes);
  out.layers.push_back(std::move(layer));
  return out;
}

// Checks the map's form first, then loads the tile set and its picture, checks the cells, settles
// the palette, and last fills in tiles, cells and header. What a map file cannot hold stops the
// import with a Failure; object layers and properties that do not fit only add a warning.
MapFile import_map(const std::string& path, const tiled::Map& map, TiledFiles& files, const ImportOptions& options,
                   std::vector<std::string>& warnings) {
  if (map.infinite)
    fail(path + ": the map is infinite; a map file has a fixed size (untick \"Infinite\" in the map's properties)");
  if (map.orientation != "orthogonal")
    fail(path + ": the map is " + map.orientation + "; the engine's maps are orthogonal");
  // Points into map.layers and ends up at the last tile layer found; the count check below makes
  // sure that it is the only one.
  const tiled::Layer* cells = nullptr;
  std::string tile_layers;
  int tile_layer_count = 0;
  for (const tiled::Layer& layer : map.layers) {
    if (layer.kind == "tilelayer") {
      ++tile_layer_count;
      tile_layers += (tile_layers.empty() ? "\"" : ", \"") + layer.name + "\"";
      cells = &layer;
    } else if (layer.kind == "imagelayer") {
      fail(path + ": image layer \"" + layer.name + "\": a map file holds one tile layer and nothing else");
    } else if (layer.kind == "objectgroup") {
      warnings.push_back(path + ": object layer \"" + layer.name + "\" is left out: a map file holds tiles only");
    }
  }
  if (tile_layer_count == 0) fail(path + ": the map has no tile layer");
  if (tile_layer_count > 1)
    fail(path + ": the map has " + std::to_string(tile_layer_count) + " tile layers (" + tile_layers +
         "); a map file holds one: merge them into one layer");
  if (map.tilesets.empty()) fail(path + ": the map has no tile set");
  if (map.tilesets.size() > 1) {
    std::string names;
    for (const tiled::Tileset& t : map.tilesets)
      names += (names.empty() ? "\"" : ", \"") + (t.name.empty() ? t.source : t.name) + "\"";
    fail(path + ": the map has " + std::to_string(map.tilesets.size()) + " tile sets (" + names +
         "); a map file holds the tiles of one");
  }
  if (map.tile_width != kTile || map.tile_height != kTile)
    fail(path + ": the map's tiles are " + std::to_string(map.tile_width) + " x " + std::to_string(map.tile_height) +
         " pixels; the engine's tiles are 8 x 8");
  if (map.height != static_cast<int>(kRows))
    fail(path + ": the map is " + std::to_string(map.height) +
         " rows high; the scroller takes maps of 25 rows (22 shown, 3 stored below them)");
  const uint32_t width = static_cast<uint32_t>(map.width);
  // Each cell takes two bytes, so a column takes 2 * 25 = 50; the division rounds down, and 65536
  // bytes would hold 1310 whole columns.
  const uint32_t widest = mapfile::kMaxCellBytes / (2 * kRows);
  if (width > widest)
    fail(path + ": the map is " + std::to_string(width) + " columns wide; its cells must fit one 64 KB segment, " +
         "which holds " + std::to_string(widest) + " columns of 25 (the cells from column " + std::to_string(widest) +
         " on do not fit)");
  // The cell loops below work out column and row from the map's width, so the layer must have the
  // same shape.
  if (cells->width != map.width || cells->height != map.height)
    fail(path + ": layer \"" + cells->name + "\" is not the size of the map");

  // The tile set, from its own file where it has one.
  tiled::Tileset tileset = map.tilesets[0];
  // The picture's name is relative to the file that holds the tile set: the map itself for an
  // embedded set, the set's own file otherwise. This path also goes into the messages about the
  // set.
  std::string tileset_path = path;
  if (!tileset.source.empty()) {
    const std::vector<uint8_t> bytes = files.read(path, tileset.source);
    tileset_path = (std::filesystem::path(path).parent_path() / tileset.source).string();
    std::string error;
    const std::string ext = extension_of(tileset.source);
    // The parsers fill in the copy taken from the map. Tiled keeps the first gid in the map and
    // not in the set's file, so they must leave first_gid as it is: the cells are counted from it
    // below.
    const bool parsed = ext == ".tsx" || ext == ".xml" ? tiled::parse_tsx(bytes.data(), bytes.size(), tileset, error)
                                                      : tiled::parse_tsj(bytes.data(), bytes.size(), tileset, error);
    if (!parsed) fail(tileset_path + ": " + error);
  }
  const std::string set_name = "tile set \"" + tileset.name + "\"";
  if (tileset.image_collection)
    fail(tileset_path + ": " + set_name + " is a collection of images; the map file's tiles come from one tile set picture");
  if (tileset.tile_width != kTile || tileset.tile_height != kTile)
    fail(tileset_path + ": the tiles of " + set_name + " are " + std::to_string(tileset.tile_width) + " x " +
         std::to_string(tileset.tile_height) + " pixels; the engine's tiles are 8 x 8");
  if (tileset.margin < 0 || tileset.spacing < 0) fail(tileset_path + ": " + set_name + " has a negative margin or spacing");
  const std::vector<uint8_t> image_bytes = files.read(tileset_path, tileset.image);
  const std::string image_path = (std::filesystem::path(tileset_path).parent_path() / tileset.image).string();
  PngPicture image;
  std::string error;
  if (!decode_png(image_bytes.data(), image_bytes.size(), image, error)) fail(image_path + ": " + error);
  // The last tile has no spacing after it, so one spacing is added before dividing. A picture 40
  // pixels wide with margin 1 and spacing 2 gives (40 - 2 + 2) / 10 = 4 columns.
  const int columns = (image.width - 2 * tileset.margin + tileset.spacing) / (kTile + tileset.spacing);
  const int rows = (image.height - 2 * tileset.margin + tileset.spacing) / (kTile + tileset.spacing);
  // A picture smaller than its margins can make both numbers negative, and their product would
  // then look like a valid count.
  const int in_picture = std::max(columns, 0) * std::max(rows, 0);
  // The set may declare fewer tiles than the picture has room for, but never more than the picture
  // holds.
  const int count = tileset.tile_count > 0 ? std::min(tileset.tile_count, in_picture) : in_picture;
  if (count < 1) fail(image_path + ": the picture holds no 8 x 8 tile");
  // A picture laid out just like tile_sheet's is taken block for block, so that tile numbers, and
  // tiles no cell shows, survive a round trip.
  const bool whole_sheet = image.width == kSheetWidth && image.height == kSheetHeight && tileset.margin == 0 &&
                           tileset.spacing == 0 && count == static_cast<int>(mapfile::kTileBlocks);

  // Every cell names a tile of the set, as it is drawn.
  const uint32_t first = tileset.first_gid;
  // Faults are counted over the whole layer before any is reported, so that the message gives the
  // total and the first place. An id stays 0 for a faulty cell, but is not used since the import
  // then stops.
  size_t empty = 0, flipped = 0, foreign = 0;
  std::string first_empty, first_flipped, first_foreign;
  std::vector<int> ids(cells->gids.size());
  for (size_t i = 0; i < cells->gids.size(); ++i) {
    const uint32_t gid = cells->gids[i];
    const std::string at = where(static_cast<uint32_t>(i % width), static_cast<uint32_t>(i / width));
    if (gid == 0) {
      if (empty++ == 0) first_empty = at;
    } else if (gid & tiled::kFlagBits) {
      if (flipped++ == 0) first_flipped = at;
    } else if (gid < first || gid - first >= static_cast<uint32_t>(count)) {
      if (foreign++ == 0) first_foreign = at + " (tile id " + std::to_string(gid) + ")";
    } else {
      ids[i] = static_cast<int>(gid - first);
    }
  }
  if (flipped)
    fail(path + ": " + std::to_string(flipped) + " cells hold flipped or rotated tiles, the first at " + first_flipped +
         "; the scroller draws tiles as they are: draw the turned tile into the tile set instead");
  if (empty)
    fail(path + ": " + std::to_string(empty) + " cells are empty, the first at " + first_empty +
         "; every cell of a map file shows a tile");
  if (foreign)
    fail(path + ": " + std::to_string(foreign) + " cells name tiles that " + set_name + " does not have, the first at " +
         first_foreign);

  // The tiles in the map's palette.
  std::vector<int> used;  // tile ids whose pixels are needed
  if (whole_sheet) {
    for (int id = 0; id < count; ++id) used.push_back(id);
  } else {
    // Only tiles that cells show are needed here, each listed once in the order of its first
    // appearance. Colours of unused tiles thus have no say in a chosen palette.
    std::vector<bool> seen(static_cast<size_t>(count));
    for (int id : ids)
      if (!seen[id]) {
        seen[id] = true;
        used.push_back(id);
      }
  }
  // Both vectors run parallel to used. The colours are always gathered; the indices only for a
  // picture with a colour map, and otherwise they stay empty until remap fills them.
  std::vector<std::vector<Rgba>> tile_rgba(used.size());
  std::vector<std::vector<uint8_t>> tile_indices(used.size());
  for (size_t u = 0; u < used.size(); ++u) {
    int x0, y0;
    tile_origin(tileset, columns, used[u], x0, y0);
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        const size_t at = size_t(y0 + y) * image.width + x0 + x;
        Rgba c = image.pixels[at];
        c.a = 255;  // the scroller draws tiles opaque
        tile_rgba[u].push_back(c);
        if (image.indexed) tile_indices[u].push_back(image.indices[at]);
      }
  }
  Palette palette{};
  // True when the picture's own indices can go into the map file unchanged. A palette given in the
  // options comes first, then the picture's colour map, and only a picture without one has a
  // palette chosen for it.
  bool keep_indices = false;
  if (options.palette) {
    palette = *options.palette;
    keep_indices = colour_map_fits(image, palette);
  } else if (image.indexed) {
    palette = palette_of(image);
    keep_indices = true;
  } else {
    std::vector<Pixels> all;
    // Pixels gets a pointer to the colours, so tile_rgba must not be changed while all is in use.
    for (const auto& rgba : tile_rgba) all.push_back(Pixels{kTile, kTile, &rgba});
    const Reduction reduction = choose_palette(all, std::nullopt);
    if (!reduction.chosen) fail(image_path + ": libimagequant could not choose a palette for the tiles");
    palette = reduction.palette;
  }
  // Replaces any indices read from the picture, since they refer to its own colour map and not to
  // the palette in use.
  if (!keep_indices)
    for (size_t u = 0; u < used.size(); ++u)
      tile_indices[u] = remap(Pixels{kTile, kTile, &tile_rgba[u]}, palette, std::nullopt, false);

  MapFile out;
  out.header.MapX = width;
  out.header.MapY = kRows;
  out.header.TileSize = mapfile::kTileSize;
  // Blocks that receive no tile stay filled with index 0.
  out.tiles.assign(mapfile::kTileBlocks * mapfile::kTileBytes, 0);
  out.cells.resize(cells->gids.size());
  const auto high_bytes = unpacked(cells->properties, kCellHighBytes, out.cells.size(), path, warnings);
  if (whole_sheet) {
    // Each tile goes to the block of its own id: tile 3 starts at byte 3 * 64 = 192.
    for (size_t u = 0; u < used.size(); ++u)
      std::copy(tile_indices[u].begin(), tile_indices[u].end(), out.tiles.begin() + used[u] * mapfile::kTileBytes);
    for (size_t i = 0; i < ids.size(); ++i) {
      // The sheet has more tiles than a low byte can name. A larger id would run into the high
      // byte and show another tile.
      if (ids[i] >= kCellTiles)
        fail(path + ": the cell at " + where(static_cast<uint32_t>(i % width), static_cast<uint32_t>(i / width)) +
             " shows tile " + std::to_string(ids[i]) +
             " of the sheet; a cell names one of its first 256 tiles (the top 6 rows and 16 tiles)");
      // Tile 5 with a stored high byte of 0x12 gives cell 0x1205; without the property the high
      // byte is 0.
      out.cells[i] = static_cast<uint16_t>(ids[i] | (high_bytes ? (*high_bytes)[i] << 8 : 0));
    }
  } else {
    // Identical tiles stored once, numbered as they first appear row by row.
    std::vector<int> block_of(static_cast<size_t>(count), -1);
    // Keyed by the 64 indices, so two ids whose tiles look the same in the final palette share one
    // block, which saves numbers out of the 256.
    std::map<std::vector<uint8_t>, int> blocks;
    std::vector<int> slot_of(static_cast<size_t>(count), -1);
    // Leads from a tile id back to its place in used, and so to its pixels.
    for (size_t u = 0; u < used.size(); ++u) slot_of[used[u]] = static_cast<int>(u);
    for (size_t i = 0; i < ids.size(); ++i) {
      // A reference, so the block found is remembered for later cells with the same id; -1 means
      // not looked up yet.
      int& block = block_of[ids[i]];
      if (block < 0) {
        const std::vector<uint8_t>& pixels = tile_indices[slot_of[ids[i]]];
        // The new number is the count of blocks before the insertion: 0, 1, 2 and so on. For
        // pixels already there nothing is inserted, and it leads to the earlier number.
        const auto [it, added] = blocks.emplace(pixels, static_cast<int>(blocks.size()));
        block = it->second;
        if (added && block >= kCellTiles) {
          size_t distinct = blocks.size();
          // Adds the remaining tiles just to count the different ones for the message. The 0 they
          // are stored with does not matter, because fail throws right after.
          for (size_t u = 0; u < used.size(); ++u) distinct += blocks.emplace(tile_indices[u], 0).second;
          fail(path + ": the map shows " + std::to_string(distinct) +
               " different tiles; a cell names one of 256 (its low byte). The 257th first appears at " +
               where(static_cast<uint32_t>(i % width), static_cast<uint32_t>(i / width)));
        }
        if (added) std::copy(pixels.begin(), pixels.end(), out.tiles.begin() + block * mapfile::kTileBytes);
      }
      out.cells[i] = static_cast<uint16_t>(block | (high_bytes ? (*high_bytes)[i] << 8 : 0));
    }
  }

  const tiled::Properties& p = map.properties;
  // A name from the options beats both name properties and is cut to 12 bytes, which leaves the
  // last byte zero.
  if (options.name) {
    std::memset(out.header.Name, 0, kNameBytes);
    std::memcpy(out.header.Name, options.name->data(), std::min(options.name->size(), kNameBytes - 1));
  } else {
    take_name(p, kName, kNameBytes_, options.default_name, out.header.Name, path);
  }
  take_name(p, kPcxName, kPcxNameBytes, "", out.header.PcxName, path);
  out.header.TileNumber = mapfile::kTileBlocks;
  if (const auto it = p.find(kTileNumber); it != p.end()) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(it->second.c_str(), &end, 10);
    // Text after the digits is refused through end, and a number too large for strtoull comes back
    // as its maximum, so the range test catches it. The same test refuses "-1", which strtoull
    // wraps to that maximum.
    if (it->second.empty() || *end != '\0' || n > UINT32_MAX)
      fail(path + ": property \"tile-number\" is \"" + it->second.substr(0, 20) + "\", not a number of 32 bits");
    out.header.TileNumber = static_cast<uint32_t>(n);
  }
  const size_t attribute_bytes = out.cells.size() * mapfile::kAttributeBytesPerCell;
  // The size follows the new cell count, so attributes from before a resize are dropped with a
  // warning and zeros take their place.
  const auto attributes = unpacked(p, kAttributes, attribute_bytes, path, warnings);
  out.attributes = attributes ? *attributes : std::vector<uint8_t>(attribute_bytes, 0);
  // Comes after the tiles are indexed, so the restored top bits have no effect on colour matching.
  // Masking first keeps the lower six bits and clears whatever stood in the top two.
  if (const auto high = unpacked(p, kPaletteHighBits, palette.size(), path, warnings))
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((palette[i] & 0x3F) | ((*high)[i] & 3) << 6);
  out.palette = palette;
  return out;
}

}  // namespace assets
