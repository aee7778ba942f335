// The asset converter's Tiled reader, fed a map file by name as `map import`
// reads one: parsed (.tmx when it starts with '<', else .tmj), then imported
// as a map file, the tile set files and pictures it names read beside it. The
// import ends with a map file the engine's own loader takes, or with the
// converter's Failure naming the file; nothing else may come out of it.
#include <cstring>
#include <filesystem>

#include "fuzz/harness.h"
#include "palette/palette.h"
#include "scroll/scroll.h"
#include "tools/assets/engine_files.h"
#include "tools/assets/files.h"
#include "tools/assets/map_convert.h"
#include "tools/assets/tiled.h"

namespace {

// The files beside the map: every picture it names is a tile sheet of the
// engine's 320 x 200 pixels as `map export` writes one; a tile set file of
// its own is missing.
class SheetFiles : public assets::TiledFiles {
 public:
  std::vector<uint8_t> read(const std::string& relative_to, const std::string& name) override {
    if (assets::extension_of(name) != ".png") assets::fail(relative_to + ": cannot read " + name);
    static const assets::Bytes sheet = [] {
      std::vector<uint8_t> pixels(320 * 200);
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i % 320) / 8 + (i / 320) / 8 * 40);
      std::vector<assets::Rgba> colours(256);
      for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<uint8_t>(i * 4 & 0xFC), static_cast<uint8_t>(i & 0xFC), static_cast<uint8_t>(255 - i), 255};
      return assets::encode_indexed_png(320, 200, pixels, colours);
    }();
    return sheet;
  }
};

bool is_xml(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '<') return true;
    if (data[i] != ' ' && data[i] != '\t' && data[i] != '\r' && data[i] != '\n') return false;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::start();
  const bool xml = is_xml(data, size);
  const std::string path = fuzz::write_input(xml ? "f.tmx" : "f.tmj", data, size);
  const std::vector<uint8_t> bytes = assets::read_file(path);
  assets::tiled::Map map;
  std::string error;
  const bool parsed = xml ? assets::tiled::parse_tmx(bytes.data(), bytes.size(), map, error)
                          : assets::tiled::parse_tmj(bytes.data(), bytes.size(), map, error);
  if (!parsed) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  FUZZ_CHECK(map.width >= 0 && map.height >= 0 && map.width <= assets::tiled::kLargestSide &&
                 map.height <= assets::tiled::kLargestSide,
             "map sides");
  for (const auto& layer : map.layers)
    if (layer.kind == "tilelayer")
      FUZZ_CHECK(layer.gids.size() == size_t(layer.width) * size_t(layer.height) &&
                     layer.gids.size() <= assets::tiled::kLargestCells,
                 "layer " + layer.name + ": its cells");

  SheetFiles files;
  assets::ImportOptions options;
  options.name = "FUZZ";
  std::vector<std::string> warnings;
  assets::MapFile file;
  try {
    file = assets::import_map(path, map, files, options, warnings);
  } catch (const assets::Failure& failure) {
    FUZZ_CHECK(std::strlen(failure.what()) > 0, "a failure without a message");
    return 0;
  }
  // The map file the import writes loads in the engine.
  const std::string bytes_out = assets::map_file_bytes(file);
  const std::string written = fuzz::write_input("imported.map", reinterpret_cast<const uint8_t*>(bytes_out.data()),
                                                bytes_out.size());
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  {
    Scroll scroll;
    static fuzz::State before;
    fuzz::capture(before);
    const std::string failure = mapfile::load(scroll, written.c_str());
    FUZZ_CHECK(failure.empty(), "the imported map does not load: " + failure);
    scroll.MemoryFree();
    fuzz::Allowed shown;
    shown.heap_blocks = shown.img_pal = shown.main_pal = shown.dac = shown.bios_data = true;
    const std::string changed = fuzz::changes_since(before, shown);
    FUZZ_CHECK(changed.empty(), "after loading the imported map and freeing it: " + changed);
  }
  std::filesystem::current_path(here);
  return 0;
}
