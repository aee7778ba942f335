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

std::string refusal_line(const map& header, mapfile::Refusal refusal) {
  switch (refusal) {
    case mapfile::Refusal::None:
      break;
    case mapfile::Refusal::TileSize:
      return "Cannot use MAP tile size " + std::to_string(header.TileSize) + ": tiles are 8 x 8.\n";
    case mapfile::Refusal::NoCells:
      return "MAP has no cells.\n";
    case mapfile::Refusal::CellsTooLarge:
      return "MAP cells do not fit in 64 KB.\n";
  }
  return "";
}

// Closes the file on every way out of the load.
struct Closing {
  std::FILE* file;
  ~Closing() {
    if (file) std::fclose(file);
  }
};

}  // namespace

Scroll::Scroll() {
  my_file.close();
  my_file.clear();
  if (may_open_log()) my_file.open(kDebugLog, std::ios::out | std::ios::trunc);
}

Scroll::~Scroll() { my_file.close(); }

void Scroll::MemoryInit(const char* fn) {
  const std::string failure = mapfile::load(*this, fn);
  if (failure.empty()) return;
  std::fputs(failure.c_str(), stdout);
  std::exit(kExitStatus);
}

std::string mapfile::load(Scroll& scroll, const char* fn) {
  const Closing file{util::open_dos_file(fn)};
  if (file.file == nullptr) return std::string("Cannot open ") + (fn ? fn : "") + " file.\n";
  std::vector<uint8_t> header_bytes(kHeaderBytes);
  map header{};
  if (!read_exactly(file.file, header_bytes) || !parse_header(header_bytes.data(), header_bytes.size(), header))
    return "Cannot read MAP file.\n";
  report(header);
  if (const Refusal refusal = check_header(header); refusal != Refusal::None) return refusal_line(header, refusal);

  scroll.MapX = header.MapX;
  scroll.MapY = header.MapY;
  // A second load replaces the first; its buffers would otherwise be lost.
  scroll.MemoryFree();
  const uint32_t cell_bytes = header.MapX * header.MapY * 2;
  scroll.MapDataBuf = pc::far_malloc(cell_bytes);
  if (!scroll.MapDataBuf) return "Not enough MAP memory .\n";
  std::printf("MAP BUFFER...... Ok\n");
  // Room for every block the file holds, whatever TileNumber claims: a
  // smaller buffer would be written past by the blocks it cannot hold.
  const uint32_t tile_bytes = kTileBlocks * kTileBytes;
  scroll.TileDataBuf = pc::far_malloc(tile_bytes);
  if (!scroll.TileDataBuf) {
    scroll.MemoryFree();
    return "Not enough TILE memory .\n";
  }
  std::printf("TILE BUFFER..... Ok\n");

  std::vector<uint8_t> rows(cell_bytes);
  std::vector<uint8_t> tiles(tile_bytes);
  std::vector<uint8_t> palette(vga::kPaletteBytes);
  const long attribute_bytes = static_cast<long>(header.MapX * header.MapY * kAttributeBytesPerCell);
  const char* unread = !read_exactly(file.file, rows)    ? "Cannot read MAP cells.\n"
                       : !read_exactly(file.file, tiles) ? "Cannot read MAP tiles.\n"
                       : std::fseek(file.file, attribute_bytes, SEEK_CUR) != 0 || !read_exactly(file.file, palette)
                           ? "Cannot read MAP palette.\n"
                           : nullptr;
  if (unread) {
    scroll.MemoryFree();
    return unread;
  }

  std::vector<uint8_t> columns(cell_bytes);
  cells_to_columns(rows.data(), header.MapX, header.MapY, columns.data());
  pc::far_copy_in(scroll.MapDataBuf, columns.data(), columns.size());
  pc::far_copy_in(scroll.TileDataBuf, tiles.data(), tiles.size());
  scroll.DataOrder = static_cast<int16_t>(kTileBlocks);
  pc::far_copy_in(Img_Pal.ptr(), palette.data(), palette.size());
  Set_Palette();
  return "";
}

void Scroll::MemoryFree() {
  pc::far_free(TileDataBuf);
  pc::far_free(MapDataBuf);
  // Null, so that freeing twice or loading again never frees a block twice.
  TileDataBuf = nullptr;
  MapDataBuf = nullptr;
}
