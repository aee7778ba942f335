// make_seeds DIR: the seed corpora of the fuzz targets, one folder each,
// written by the engine's own savers: sprite files, PCX, CEL, SED and overlap
// pictures, palette files, run-length records and small map files. The build
// adds the demo's own files (mkassets), key script and the VGA scenarios.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/capture_front_end.h"
#include "imagefile/imagefile.h"
#include "palette/palette.h"
#include "platform/machine/machine.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Pictures that show the format's corners: one pixel, runs across and along
// rows, colours from C0 up (which only a run can carry), noise that does not
// encode shorter, an odd width.
struct Picture {
  int16_t x, y;
  Bytes pixels;
};

std::vector<Picture> pictures() {
  std::vector<Picture> out;
  out.push_back({1, 1, {0x05}});
  out.push_back({3, 2, {7, 7, 7, 7, 7, 7}});
  out.push_back({4, 4, Bytes(16, 0xC8)});
  Bytes stripes;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) stripes.push_back(static_cast<uint8_t>(x < 6 ? 0x10 + y : 0xF0 + (x & 1)));
  out.push_back({13, 9, stripes});
  Bytes noise;
  for (int i = 0; i < 7 * 5; ++i) noise.push_back(static_cast<uint8_t>(i * 37 + 11));
  out.push_back({7, 5, noise});
  out.push_back({100, 3, Bytes(300, 0x2A)});
  return out;
}

sprites record_of(const Picture& p) {
  sprites r;
  r.x = p.x;
  r.y = p.y;
  r.size = static_cast<uint16_t>(p.pixels.size() + 4);
  r.image = pc::far_malloc(static_cast<uint32_t>(p.pixels.size()));
  pc::far_copy_in(r.image, p.pixels.data(), p.pixels.size());
  return r;
}

void set_palette(int seed) {
  Bytes colours(768);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i * 7 + seed * 13) % 64);
  pc::far_copy_in(Main_Pal.ptr(), colours.data(), colours.size());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

std::string word(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A map of columns x rows cells over the 1000 tiles.
std::string map_file(uint32_t columns, uint32_t rows) {
  map header{};
  std::snprintf(header.Name, sizeof header.Name, "SEED%ux%u", columns, rows);
  header.MapX = columns;
  header.MapY = rows;
  header.TileSize = mapfile::kTileSize;
  header.TileNumber = mapfile::kTileBlocks;
  std::string out = mapfile::header_bytes(header);
  for (uint32_t i = 0; i < columns * rows; ++i) out += word(static_cast<uint16_t>(i % 256));
  for (uint32_t i = 0; i < mapfile::kTileBlocks * mapfile::kTileBytes; ++i) out.push_back(static_cast<char>(i / 64));
  out.append(columns * rows * mapfile::kAttributeBytesPerCell, '\0');
  for (int i = 0; i < 768; ++i) out.push_back(static_cast<char>(i % 64));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  const fs::path dir = argv[1];
  for (const char* target : {"sprite_file", "pcx", "cel", "sed", "overlap", "palette_file", "rle_record", "map_file",
                             "settings"})
    fs::create_directories(dir / target);

  const std::vector<Picture> all = pictures();
  static const pc::FarPtr<uint8_t> second = pc::far_malloc(768);
  for (size_t i = 0; i < all.size(); ++i) {
    set_palette(static_cast<int>(i));
    const std::string n = std::to_string(i);
    for (const char* format : {"pcx", "cel", "sed", "ovl"}) {
      sprites r = record_of(all[i]);
      const std::string base = (dir / (std::string(format) == "ovl" ? "overlap" : format) / ("seed" + n + "."))
                                   .string() + format;
      if (std::string(format) == "pcx") Save_Pcx(base.c_str(), &r);
      if (std::string(format) == "cel") Save_Cel(base.c_str(), &r);
      if (std::string(format) == "sed") Save_Sed(base.c_str(), &r);
      if (std::string(format) == "ovl") Save_Ovl(base.c_str(), &r, Main_Pal.ptr(), second);
      Free(&r);
    }
    // The record as the codec target takes it: width, height, stream.
    sprites r = record_of(all[i]);
    Incode_Data(&r);
    const Bytes held = rle::image_bytes(r);
    write_bytes(dir / "rle_record" / ("seed" + n), word(static_cast<uint16_t>(r.x)) + word(static_cast<uint16_t>(r.y)) +
                                                      std::string(held.begin(), held.end()));
    Free(&r);
  }

  // Sprite files: all the pictures, raw and encoded; one of empty entries.
  std::vector<sprites> records;
  for (const Picture& p : all) records.push_back(record_of(p));
  const auto last = static_cast<uint16_t>(records.size() - 1);
  Save_Spr(0, last, (dir / "sprite_file" / "raw.spr").c_str(), records.data());
  Incode_Spr(0, last, records.data(), 64);
  Save_Spr(0, last, (dir / "sprite_file" / "encoded.spr").c_str(), records.data());
  Free_Spr(0, last, records.data());
  Save_Spr(0, 2, (dir / "sprite_file" / "empty.spr").c_str(), records.data());

  set_palette(3);
  Save_Pal((dir / "palette_file" / "main.pal").c_str());
  Save_APal((dir / "palette_file" / "second.pal").c_str(), second);
  write_bytes(dir / "palette_file" / "short.pal", std::string(100, '\x3F'));

  write_bytes(dir / "map_file" / "one_cell.map", map_file(1, 1));
  write_bytes(dir / "map_file" / "three_by_25.map", map_file(3, 25));

  write_bytes(dir / "settings" / "all",
              "UNCHAINED_FRONTEND=headless\nUNCHAINED_SHOTS=100,2400,3400\nUNCHAINED_OUT=.\n"
              "UNCHAINED_TIME_LIMIT_MS=7000\n");
  write_bytes(dir / "settings" / "window", "UNCHAINED_FRONTEND=window\nUNCHAINED_SHOTS=0\n");
  return 0;
}
