// Frames drawn per second of PC time with two pages and with three, side by
// side, for frames that take less, about as much and more PC time to draw
// than the display takes to show one (a frame of 70 a second is 14.3 ms):
//   BM_PageFlips/pages:2  draws into the hidden one of two pages and flips
//                         with setStAdd, which waits for the vertical retrace
//   BM_PageFlips/pages:3  draws into the third page and flips with
//                         Triple_Flip, which waits only while the page it
//                         would draw into next is still on the screen
// A frame's drawing is `load` passes over the 40 x 22 tiles of a playfield
// above a status bar (Split_Screen(176)), each tile an 8 x 8 Spr_Mode blit
// whose map mask writes take PC time (about 7 ms a pass). The counters are
// the PC's figures, the same on every host: pc_frames_per_s, frames drawn
// per second of PC time, and pc_ms_waiting, the PC time per frame spent in
// the flip. The host time of an iteration is the emulation's cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/display.h"
#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"

namespace {

constexpr int16_t kTile = 8;
constexpr int16_t kSplitLine = 176;
constexpr int kTiles = 16;

// Sixteen tiles of 8 x 8 pixels in far memory, each a pattern of its own.
pc::FarPtr<uint8_t> make_tiles() {
  pc::FarPtr<uint8_t> tiles = pc::far_malloc(kTiles * kTile * kTile);
  for (int i = 0; i < kTiles * kTile * kTile; ++i) tiles[i] = static_cast<uint8_t>(16 + (i / 64) * 8 + (i % 7));
  return tiles;
}

void draw_playfield(pc::FarPtr<uint8_t> tiles, uint32_t left) {
  COPY_MODE = 1;
  const int16_t fine = static_cast<int16_t>(left % kTile);
  for (int16_t k = 0; k * kTile - fine < 320; ++k)
    for (int16_t row = 0; row < kSplitLine / kTile; ++row) {
      const uint32_t tile = (left / kTile + static_cast<uint32_t>(k) + static_cast<uint32_t>(row)) % kTiles;
      Spr_Mode(static_cast<int16_t>(k * kTile - fine), static_cast<int16_t>(row * kTile),
               tiles + static_cast<int32_t>(tile * kTile * kTile), kTile, kTile, 0);
    }
}

void BM_PageFlips(benchmark::State& state) {
  const bool triple = state.range(0) == 3;
  const int64_t load = state.range(1);
  pc::Machine& machine = pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  LogicFlag = 0;
  Vga_Plane();
  Split_Screen(kSplitLine);
  Use_Region(Split_Region());
  CBar(0, 0, 319, 199, 7);
  Use_Region(Page_Region(0));
  int16_t drawn = 1;
  if (triple) {
    if (Triple_Init() != 1) state.SkipWithError("three pages do not fit");
  } else {
    setStAdd(*_PPOFF[0]);
    _POFF = _PPOFF[drawn];
  }
  const pc::FarPtr<uint8_t> tiles = make_tiles();

  uint32_t left = 0;
  int64_t frames = 0;
  pc::PcTime waiting = 0;
  const pc::PcTime start = machine.now();
  for (auto _ : state) {
    for (int64_t pass = 0; pass < load; ++pass) draw_playfield(tiles, left);
    const pc::PcTime before = machine.now();
    if (triple) {
      Triple_Flip();
    } else {
      setStAdd(*_PPOFF[drawn]);
      drawn = static_cast<int16_t>(1 - drawn);
      _POFF = _PPOFF[drawn];
    }
    waiting += machine.now() - before;
    left += 2;
    ++frames;
  }
  const double seconds = static_cast<double>(machine.now() - start) / pc::kSecond;
  state.counters["pc_frames_per_s"] = static_cast<double>(frames) / seconds;
  state.counters["pc_ms_waiting"] = static_cast<double>(waiting) / pc::kMillisecond / static_cast<double>(frames);
  pc::far_free(tiles);
}
// Each load with two pages, then with three.
BENCHMARK(BM_PageFlips)
    ->ArgNames({"pages", "load"})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Args({2, 3})
    ->Args({3, 3})
    ->Iterations(140)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
