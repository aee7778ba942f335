// The scroller's memory: construction with its debug log, the map file
// loaded into the far heap, and its release.
//
// The loader reads every section of the file into host buffers and checks
// that it is complete before any of it reaches far memory, so a short or
// hostile file ends the program with a message and never writes outside a
// buffer. Each failure prints its line and exits with status 0, as the
// program has always done: the demo loads its map before it changes the
// display, so the lines stay readable on the text screen.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "input/input.h"
#include "palette/palette.h"
#include "scroll/scroll.h"

std::ofstream my_file;

namespace {

constexpr char kDebugLog[] = "debug.dat";
constexpr int kExitStatus = 0;

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stdout);
  std::exit(kExitStatus);
}

// A debug.dat that is a FIFO or a device would block the open or take
// whatever is written: only a new file or a regular one is opened.
bool may_open_log() {
  std::error_code error;
  const auto status = std::filesystem::status(kDebugLog, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

bool read_exactly(std::FILE* file, std::vector<uint8_t>& bytes) {
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

void report(const map& header) {
  std::printf("Map.Name:%s\n", mapfile::printable_name(header.Name).c_str());
  // As the program has always printed them: %ld of 32-bit longs.
  std::printf("Map.MapX:%ld, Map.MapY:%ld\n", static_cast<long>(static_cast<int32_t>(header.MapX)),
              static_cast<long>(static_cast<int32_t>(header.MapY)));
  std::printf("Map.TileSize:%d\n", header.TileSize);
  std::printf("Map.TileNumber:%ld\n", static_cast<long>(static_cast<int32_t>(header.TileNumber)));
}

void refuse(const map& header, mapfile::Refusal refusal) {
  switch (refusal) {
    case mapfile::Refusal::None:
      return;
    case mapfile::Refusal::TileSize:
      std::printf("Cannot use MAP tile size %d: tiles are 8 x 8.\n", header.TileSize);
      break;
    case mapfile::Refusal::NoCells:
      std::printf("MAP has no cells.\n");
      break;
    case mapfile::Refusal::CellsTooLarge:
      std::printf("MAP cells do not fit in 64 KB.\n");
      break;
  }
  std::exit(kExitStatus);
}

}  // namespace

Scroll::Scroll() {
  my_file.close();
  my_file.clear();
  if (may_open_log()) my_file.open(kDebugLog, std::ios::out | std::ios::trunc);
}

Scroll::~Scroll() { my_file.close(); }

void Scroll::MemoryInit(const char* fn) {
  std::FILE* file = util::open_dos_file(fn);
  if (file == nullptr) {
    std::printf("Cannot open %s file.\n", fn ? fn : "");
    std::exit(kExitStatus);
  }
  std::vector<uint8_t> header_bytes(mapfile::kHeaderBytes);
  map header{};
  if (!read_exactly(file, header_bytes) || !mapfile::parse_header(header_bytes.data(), header_bytes.size(), header))
    fail("Cannot read MAP file.\n");
  report(header);
  refuse(header, mapfile::check_header(header));

  MapX = header.MapX;
  MapY = header.MapY;
  // A second load replaces the first; its buffers would otherwise be lost.
  MemoryFree();
  const uint32_t cell_bytes = MapX * MapY * 2;
  MapDataBuf = pc::far_malloc(cell_bytes);
  if (!MapDataBuf) fail("Not enough MAP memory .\n");
  std::printf("MAP BUFFER...... Ok\n");
  // Room for every block the file holds, whatever TileNumber claims: a
  // smaller buffer would be written past by the blocks it cannot hold.
  const uint32_t tile_bytes = mapfile::kTileBlocks * mapfile::kTileBytes;
  TileDataBuf = pc::far_malloc(tile_bytes);
  if (!TileDataBuf) fail("Not enough TILE memory .\n");
  std::printf("TILE BUFFER..... Ok\n");

  std::vector<uint8_t> rows(cell_bytes);
  if (!read_exactly(file, rows)) fail("Cannot read MAP cells.\n");
  std::vector<uint8_t> tiles(tile_bytes);
  if (!read_exactly(file, tiles)) fail("Cannot read MAP tiles.\n");
  std::vector<uint8_t> palette(vga::kPaletteBytes);
  const long attribute_bytes = static_cast<long>(MapX * MapY * mapfile::kAttributeBytesPerCell);
  if (std::fseek(file, attribute_bytes, SEEK_CUR) != 0 || !read_exactly(file, palette))
    fail("Cannot read MAP palette.\n");
  std::fclose(file);

  std::vector<uint8_t> columns(cell_bytes);
  mapfile::cells_to_columns(rows.data(), MapX, MapY, columns.data());
  pc::far_copy_in(MapDataBuf, columns.data(), columns.size());
  pc::far_copy_in(TileDataBuf, tiles.data(), tiles.size());
  DataOrder = static_cast<int16_t>(mapfile::kTileBlocks);
  pc::far_copy_in(Img_Pal.ptr(), palette.data(), palette.size());
  Set_Palette();
}

void Scroll::MemoryFree() {
  pc::far_free(TileDataBuf);
  pc::far_free(MapDataBuf);
  // Null, so that freeing twice or loading again never frees a block twice.
  TileDataBuf = nullptr;
  MapDataBuf = nullptr;
}
