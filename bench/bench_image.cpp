// Image files beside plain host code doing the same work, in one run:
//   BM_LoadPcx           Load_Pcx of a 320 x 200 picture (the file read and
//                        checked, its stream put in far memory, the palette
//                        scaled into Img_Pal; PALETTE_SET 0, so no DAC load)
//   BM_LoadPcxBaseline   the same file read with fread and decoded to its
//                        64,000 pixels by a plain PCX decoder, palette scaled
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/scene.h"
#include "display/display.h"
#include "host/capture_front_end.h"
#include "imagefile/imagefile.h"
#include "palette/palette.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"

namespace {


// A 320 x 200 PCX written by Save_Pcx in a directory of its own.
class PictureFile {
 public:
  PictureFile() {
    char pattern[] = "/tmp/bench-image-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/scene.pcx";
    pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
    Vga_Plane();
    PALETTE_SET = 0;
    for (int i = 0; i < vga::kPaletteBytes; ++i) Main_Pal[i] = static_cast<uint8_t>(i % 64);
    sprites record = bench::scene_record();
    Save_Pcx(path_.c_str(), &record);
    Free(&record);
  }
  ~PictureFile() {
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

void BM_LoadPcx(benchmark::State& state) {
  const PictureFile file;
  for (auto _ : state) {
    sprites record;
    if (Load_Pcx(file.path().c_str(), &record) != kLoaded) state.SkipWithError("the picture did not load");
    benchmark::DoNotOptimize(record);
    Free(&record);
  }
}
BENCHMARK(BM_LoadPcx);

void BM_LoadPcxBaseline(benchmark::State& state) {
  const PictureFile file;
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.path().c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    const long length = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    const size_t width = (bytes[8] | bytes[9] << 8) + 1u;
    const size_t height = (bytes[10] | bytes[11] << 8) + 1u;
    std::vector<uint8_t> pixels(width * height);
    const size_t end = got - 769;
    size_t at = 128, out = 0;
    while (out < pixels.size() && at < end) {
      const uint8_t code = bytes[at++];
      if (code >= 0xC0) {
        const size_t count = std::min<size_t>(code & 0x3F, pixels.size() - out);
        std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(out), count, bytes[at++]);
        out += count;
      } else {
        pixels[out++] = code;
      }
    }
    uint8_t palette[768];
    for (size_t i = 0; i < sizeof palette; ++i) palette[i] = static_cast<uint8_t>(bytes[got - 768 + i] >> 2);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::DoNotOptimize(palette);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadPcxBaseline);

}  // namespace

BENCHMARK_MAIN();
