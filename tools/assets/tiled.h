#pragma once
// Tiled maps (the .tmx XML format through pugixml, the .tmj JSON format
// through nlohmann-json) and their tile sets (.tsx, .tsj), as far as a map
// of the engine needs them: orthogonal maps of tile layers with CSV, base64,
// base64 + zlib or base64 + gzip data (or the old XML tile list), tile sets
// of one image, and string and number properties.
//
// The readers are plain functions over host buffers: bytes in, the parsed
// map or why not out. A tile set in a file of its own is named by `source`,
// for the caller to read and hand to parse_tsx or parse_tsj.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets::tiled {

// The flags a global tile id carries in its top bits, and the id beneath.
constexpr uint32_t kFlippedHorizontally = 0x80000000u;
constexpr uint32_t kFlippedVertically = 0x40000000u;
constexpr uint32_t kFlippedDiagonally = 0x20000000u;
constexpr uint32_t kRotatedHexagonal120 = 0x10000000u;
constexpr uint32_t kFlagBits = 0xF0000000u;

using Properties = std::map<std::string, std::string>;

struct Tileset {
  uint32_t first_gid = 1;
  std::string source;  // a tile set file of its own; the fields below come from it
  std::string name;
  int tile_width = 0, tile_height = 0;
  int spacing = 0, margin = 0;
  int tile_count = 0, columns = 0;
  std::string image;  // the tile set's picture, relative to the file that names it
  int image_width = 0, image_height = 0;
  bool image_collection = false;  // a tile set of one picture per tile
};

struct Layer {
  std::string name;
  std::string kind;  // "tilelayer", "objectgroup", "imagelayer", "group"
  int width = 0, height = 0;
  std::vector<uint32_t> gids;  // tile layers: width x height global ids, row by row, flags included
  Properties properties;
};

struct Map {
  std::string orientation = "orthogonal";
  int width = 0, height = 0;
  int tile_width = 0, tile_height = 0;
  bool infinite = false;
  std::vector<Tileset> tilesets;
  std::vector<Layer> layers;  // groups flattened: their layers follow them
  Properties properties;
};

// Sizes past these are refused: far beyond any map the engine can hold.
constexpr int kLargestSide = 1 << 16;
constexpr size_t kLargestCells = size_t{1} << 22;

bool parse_tmx(const uint8_t* data, size_t size, Map& map, std::string& error);
bool parse_tmj(const uint8_t* data, size_t size, Map& map, std::string& error);
// A tile set file's fields into `tileset` (its first_gid and source stay).
bool parse_tsx(const uint8_t* data, size_t size, Tileset& tileset, std::string& error);
bool parse_tsj(const uint8_t* data, size_t size, Tileset& tileset, std::string& error);

// One orthogonal map of one tile layer and one embedded tile set, in Tiled's
// own layout: .tmx with CSV data, .tmj with an array of ids.
std::string format_tmx(const Map& map);
std::string format_tmj(const Map& map);

// Base64 (RFC 4648, padding optional, white space skipped) and zlib.
std::string base64_encode(const std::vector<uint8_t>& bytes);
bool base64_decode(const std::string& text, std::vector<uint8_t>& bytes);
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& bytes);
// zlib or gzip data (told apart by their header) of at most `limit` bytes.
bool inflate_bytes(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& bytes);

}  // namespace assets::tiled
