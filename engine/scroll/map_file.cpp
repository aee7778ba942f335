// The map file format over host bytes: the header, the checks a header must
// pass before anything is allocated, the sections' offsets, and the turn of
// the file's row-major cells into the column-major order of memory.
#include <algorithm>
#include <cstring>

#include "scroll/scroll.h"

namespace mapfile {
namespace {

// Converts between the bytes of a map file and the values the program uses. parse_header and
// header_bytes are the two directions for the header, and file_bytes builds a whole file in the
// order that layout describes. check_header has to accept a header before layout or
// cells_to_columns is used, because their 32-bit arithmetic relies on its size limit.
constexpr size_t kNameBytes = sizeof map::Name;
constexpr size_t kPcxNameOffset = 13;
// Two 13-byte names put this field at 26, which is not a multiple of four. A compiler may pad the
// struct there, so fields are moved one by one.
constexpr size_t kMapXOffset = 26;
constexpr size_t kMapYOffset = 30;
constexpr size_t kTileSizeOffset = 34;
constexpr size_t kTileNumberOffset = 35;

using util::long_at;

// Copies at most 12 characters and no zero; the terminator comes from the caller's zeroed array.
void put_name(uint8_t* bytes, const char (&name)[kNameBytes]) {
  const size_t length = strnlen(name, kNameBytes - 1);
  std::memcpy(bytes, name, length);
}

}  // namespace

bool parse_header(const uint8_t* bytes, size_t length, map& header) {
  if (bytes == nullptr || length < kHeaderBytes) return false;
  // Copied raw, so a name may fill all 13 bytes without a zero; readers must bound its length.
  std::memcpy(header.Name, bytes, kNameBytes);
  std::memcpy(header.PcxName, bytes + kPcxNameOffset, kNameBytes);
  header.MapX = long_at(bytes + kMapXOffset);
  header.MapY = long_at(bytes + kMapYOffset);
  header.TileSize = bytes[kTileSizeOffset];
  header.TileNumber = long_at(bytes + kTileNumberOffset);
  return true;
}

std::string header_bytes(const map& header) {
  uint8_t bytes[kHeaderBytes] = {};
  put_name(bytes, header.Name);
  put_name(bytes + kPcxNameOffset, header.PcxName);
  util::set_long(bytes + kMapXOffset, header.MapX);
  util::set_long(bytes + kMapYOffset, header.MapY);
  bytes[kTileSizeOffset] = header.TileSize;
  util::set_long(bytes + kTileNumberOffset, header.TileNumber);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The limit is 32768 cells: at 25 rows, 1310 columns take 65500 bytes and pass, 1311 take 65550
// and are refused.
Refusal check_header(const map& header) {
  if (header.TileSize != kTileSize) return Refusal::TileSize;
  if (header.MapX == 0 || header.MapY == 0) return Refusal::NoCells;
  // In 64 bits: the 32-bit product of a hostile header could wrap to a small size.
  if (uint64_t{header.MapX} * header.MapY * 2 > kMaxCellBytes) return Refusal::CellsTooLarge;
  return Refusal::None;
}

// For 100 x 25 cells: tiles at 5039, attributes at 69039, palette at 79039, end at 79807.
Layout layout(const map& header) {
  const uint32_t cells = header.MapX * header.MapY;
  Layout at{};
  at.cells = kHeaderBytes;
  at.tiles = at.cells + 2 * cells;
  at.attributes = at.tiles + kTileBlocks * kTileBytes;
  at.palette = at.attributes + kAttributeBytesPerCell * cells;
  at.end = at.palette + vga::kPaletteBytes;
  return at;
}

// With MapX 3 and MapY 2, column 2 of row 0 moves from byte 4 to byte 8. The buffers must not
// overlap.
void cells_to_columns(const uint8_t* rows, uint32_t MapX, uint32_t MapY, uint8_t* columns) {
  for (uint32_t r = 0; r < MapY; ++r)
    for (uint32_t c = 0; c < MapX; ++c) {
      const uint8_t* cell = rows + (r * MapX + c) * 2;
      uint8_t* to = columns + (c * MapY + r) * 2;
      to[0] = cell[0];
      to[1] = cell[1];
    }
}

std::string file_bytes(const map& header, const uint16_t* cells, const uint8_t* tiles, const uint8_t* attributes,
                       const uint8_t* palette) {
  const size_t count = size_t{header.MapX} * header.MapY;
  std::string out = header_bytes(header);
  out.reserve(layout(header).end);
  for (size_t i = 0; i < count; ++i) util::put_word(out, cells[i]);
  out.append(reinterpret_cast<const char*>(tiles), kTileBlocks * kTileBytes);
  const size_t attribute_bytes = count * kAttributeBytesPerCell;
  if (attributes)
    out.append(reinterpret_cast<const char*>(attributes), attribute_bytes);
  else
    out.append(attribute_bytes, '\0');
  out.append(reinterpret_cast<const char*>(palette), vga::kPaletteBytes);
  return out;
}

// strnlen keeps the scan inside the array when no zero is stored.
std::string printable_name(const char (&name)[13]) {
  return util::excerpt(std::string_view(name, strnlen(name, sizeof name)), sizeof name);
}

}  // namespace mapfile
