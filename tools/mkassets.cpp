// mkassets [--preview] DIR: draws the demo's world and sprites and writes
// them into DIR as "acad.map" and "vorlan.spr", the same bytes on every run.
// With --preview it also writes, for people to look at, acad-tiles.png (the
// sheet of 1000 tiles), acad-map.png (the whole map, all 25 rows) and
// vorlan-sprites.png (the sprites, numbered, three times their size).
//
// Both files carry one palette. The sprites are stored run-length encoded
// where that is shorter, as the engine's own encoder decides.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/png_image.h"
#include "platform/host_files/host_files.h"
#include "palette/palette.h"
#include "platform/dos.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "tools/lib/pixel_art.h"
#include "tools/lib/sprite_art.h"
#include "tools/lib/world_art.h"

namespace {

constexpr char kUsage[] = "usage: mkassets [--preview] DIR\n";
constexpr char kHelp[] =
    "Writes the demo's tile map acad.map and its sprites vorlan.spr into DIR\n"
    "(made when missing), the same bytes on every run.\n"
    "  --preview  also writes acad-tiles.png, acad-map.png and vorlan-sprites.png\n"
    "  --help     this text\n"
    "Status 0 written, 1 a file could not be written, 2 bad usage.\n";
constexpr char kMapName[] = "ACAD";
constexpr char kMapFile[] = "acad.map";
constexpr char kSpriteFile[] = "vorlan.spr";

// The map file: header, cells row by row, the sheet's tiles, attributes
// (all zero: nothing reads them), palette.
std::string map_file_bytes(const art::TileMap& world, const art::Palette& palette) {
  map header{};
  std::snprintf(header.Name, sizeof header.Name, "%s", kMapName);
  header.MapX = static_cast<uint32_t>(world.columns);
  header.MapY = static_cast<uint32_t>(world.rows);
  header.TileSize = mapfile::kTileSize;
  header.TileNumber = mapfile::kTileBlocks;
  std::vector<uint8_t> tiles;
  for (const art::IndexedImage& tile : world.tiles) tiles.insert(tiles.end(), tile.pixels().begin(), tile.pixels().end());
  return mapfile::file_bytes(header, world.cells.data(), tiles.data(), nullptr, palette.data());
}

bool write_map(const std::string& path, const art::TileMap& world, const art::Palette& palette, std::string* error) {
  const std::string bytes = map_file_bytes(world, palette);
  return util::save_file(
      path, [&bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
      error);
}

// Through the engine's own records, encoder and sprite file writer.
bool write_sprites(const std::string& path, const std::vector<art::IndexedImage>& pictures,
                   const art::Palette& palette) {
  pc::far_copy_in(Main_Pal.ptr(), palette.data(), palette.size());
  std::vector<sprites> records(pictures.size());
  size_t largest = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::vector<uint8_t>& pixels = pictures[i].pixels();
    records[i].x = static_cast<int16_t>(pictures[i].width());
    records[i].y = static_cast<int16_t>(pictures[i].height());
    records[i].size = spritefile::size_for(static_cast<uint32_t>(pixels.size()));
    records[i].image = pc::far_malloc(static_cast<uint32_t>(pixels.size()));
    if (!records[i].image) throw std::runtime_error("no far memory for sprite " + std::to_string(i));
    pc::far_copy_in(records[i].image, pixels.data(), pixels.size());
    largest = std::max(largest, pixels.size());
  }
  const auto last = static_cast<uint16_t>(records.size() - 1);
  Incode_Spr(0, last, records.data(), static_cast<int8_t>(largest / 1000 + 1));
  Save_Spr(0, last, path.c_str(), records.data());
  Free_Spr(0, last, records.data());
  // Save_Spr reports nothing: the file tells whether it was written.
  return Spr_Number(path.c_str()) == records.size();
}

bool write_preview(const std::string& path, const art::IndexedImage& picture, const art::Palette& palette,
                   std::string* error) {
  const std::vector<uint8_t> rgb = art::to_rgb(picture, palette);
  return pc::write_rgb_png(path, picture.width(), picture.height(), rgb.data(), error);
}

int run(const std::string& dir, bool preview) {
  std::error_code why;
  std::filesystem::create_directories(dir, why);
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "mkassets: %s is not a directory that can be made%s%s\n", dir.c_str(),
                 why ? ": " : "", why ? why.message().c_str() : "");
    return 1;
  }
  const art::Palette& palette = art::asset_palette();
  const art::TileMap world = art::build_world_map();
  const std::vector<art::IndexedImage> pictures = art::vorlan_sprites();
  const std::string base = (std::filesystem::path(dir) / "").string();

  std::string error;
  if (!write_map(base + kMapFile, world, palette, &error)) {
    std::fprintf(stderr, "mkassets: cannot write %s%s: %s\n", base.c_str(), kMapFile, error.c_str());
    return 1;
  }
  if (!write_sprites(base + kSpriteFile, pictures, palette)) {
    std::fprintf(stderr, "mkassets: %s%s could not be written\n", base.c_str(), kSpriteFile);
    return 1;
  }
  if (preview) {
    const bool written = write_preview(base + "acad-tiles.png", art::tile_sheet(world), palette, &error) &&
                         write_preview(base + "acad-map.png", art::map_picture(world), palette, &error) &&
                         write_preview(base + "vorlan-sprites.png", art::sprite_sheet(pictures), palette, &error);
    if (!written) {
      std::fprintf(stderr, "mkassets: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool preview = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    if (arg == "--preview") {
      preview = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "mkassets: unknown option %s\n%s", util::excerpt(arg).c_str(), kUsage);
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1 || positional[0].empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return run(positional[0], preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkassets: %s\n", e.what());
    return 1;
  }
}
