// The map file, loaded by name as a program loads it: the loader's line for
// what it refuses, or the cells, tiles and palette the file holds.
#include <cstring>
#include <filesystem>

#include "fuzz/harness.h"
#include "palette/palette.h"
#include "scroll/scroll.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  const std::string path = fuzz::write_input("f.map", data, size);
  PALETTE_SET = 1;
  static fuzz::State before;
  fuzz::capture(before);
  // Every Scroll creates debug.dat in the current directory: the scratch one.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(fuzz::start());
  Scroll scroll;
  std::filesystem::current_path(here);
  const std::string failure = mapfile::load(scroll, path.c_str());
  if (!failure.empty()) {
    FUZZ_CHECK(!scroll.MapDataBuf && !scroll.TileDataBuf, failure);
    const std::string changed = fuzz::changes_since(before);
    FUZZ_CHECK(changed.empty(), failure + " and yet " + changed);
    return 0;
  }
  map header{};
  FUZZ_CHECK(mapfile::parse_header(data, size, header), "loaded without a header");
  FUZZ_CHECK(mapfile::check_header(header) == mapfile::Refusal::None, "loaded a refused header");
  const mapfile::Layout layout = mapfile::layout(header);
  FUZZ_CHECK(layout.end <= size, "loaded a file shorter than its layout");
  FUZZ_CHECK(scroll.MapX == header.MapX && scroll.MapY == header.MapY && scroll.DataOrder == 1000, "header");
  // The cells turned column by column, the tiles and the palette as stored.
  std::vector<uint8_t> cells(size_t{header.MapX} * header.MapY * 2);
  pc::far_copy_out(cells.data(), scroll.MapDataBuf, cells.size());
  for (uint32_t r = 0; r < header.MapY; ++r)
    for (uint32_t c = 0; c < header.MapX; ++c) {
      const uint8_t* stored = data + layout.cells + (r * header.MapX + c) * 2;
      const uint8_t* held = cells.data() + (c * header.MapY + r) * 2;
      FUZZ_CHECK(held[0] == stored[0] && held[1] == stored[1], "cell of column " + std::to_string(c));
    }
  std::vector<uint8_t> tiles(mapfile::kTileBlocks * mapfile::kTileBytes);
  pc::far_copy_out(tiles.data(), scroll.TileDataBuf, tiles.size());
  FUZZ_CHECK(std::memcmp(tiles.data(), data + layout.tiles, tiles.size()) == 0, "tiles");
  FUZZ_CHECK(std::memcmp(fuzz::colours_of(Img_Pal.ptr()).data(), data + layout.palette, 768) == 0, "palette");
  scroll.MemoryFree();
  fuzz::Allowed allowed;
  allowed.heap_blocks = allowed.img_pal = allowed.main_pal = allowed.dac = allowed.bios_data = true;
  const std::string changed = fuzz::changes_since(before, allowed);
  FUZZ_CHECK(changed.empty(), "after MemoryFree: " + changed);
  return 0;
}
