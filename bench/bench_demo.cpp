// One frame of the demo beside the same frame drawn the way a modern program
// would, in one run:
//   BM_DemoFrame          the demo's frame on the emulated PC: the keys, the
//                         moving sprite drawn ten times, the scroller's frame
//                         (the playfield and band latch copies, the score
//                         board, the start address and panning, the column
//                         update when due), and the scan-out to RGB
//   BM_DemoFrameBaseline  the same frame with SDL2's software blitter on a
//                         linear 8-bit surface holding the same virtual
//                         screen: the playfield and band copies, the sprites
//                         with a colour key, the board, the tile column when
//                         due, and the shown window converted to RGB
// The scroller's page flip waits for the vertical retrace; here the status
// port answers "retrace" at once (the VGA still sees every read), so the
// emulated frame is timed without the wait, as the baseline has none.
// The counter same_screen is 1 when, after the run, the SDL surface holds the
// emulated virtual screen pixel for pixel: both sides drew the same frames.
#pragma GCC optimize("align-loops=64")

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/demo_frame.h"
#include "demo/master.h"
#include "display/display.h"
#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/vga/dac.h"
#include "platform/vga/frame.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace {

using namespace demo_frame;

constexpr int kHalfPixels = 328;
constexpr int kStripRow = 200;
constexpr int kPlayfieldRow = 24;
constexpr int kPlayfieldRows = 176;
constexpr int kBandRow = 386;
constexpr int kBandRows = 4;
constexpr int kBoardBandFirst = 4;  // the band copied at rows 4, 8, 12 and 16
constexpr int kBoardBandEnd = 20;
constexpr int kColumnDone = 70;
constexpr int kFirstCopyColumn = 2;
constexpr int kLastCopyColumn = 82;
constexpr int kTilesShown = 22;
constexpr uint16_t kMovingSprite = 1;

void BM_DemoFrame(benchmark::State& state) {
  StartedDemo demo(UNCHAINED_ASSET_DIR);
  pc::Machine& machine = pc::machine();
  auto frame = std::make_unique<pc::Frame>();
  for (auto _ : state) {
    Demo_Frame(demo.scroll, demo.state);
    machine.vga().compose_frame(machine.now(), *frame);
    benchmark::DoNotOptimize(frame->rgb.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DemoFrame);

// ---- The same frame with SDL2 ----

SDL_Surface* indexed_surface(int width, int height, SDL_Palette* palette) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s || SDL_SetSurfacePalette(s, palette) != 0) {
    std::fprintf(stderr, "bench_demo: %s\n", SDL_GetError());
    std::exit(1);
  }
  return s;
}

void fill_surface(SDL_Surface* s, const uint8_t* pixels, int width, int height) {
  SDL_LockSurface(s);
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels + y * width, static_cast<size_t>(width));
  SDL_UnlockSurface(s);
}

SDL_Surface* keyed_surface(const uint8_t* pixels, int width, int height, SDL_Palette* palette) {
  SDL_Surface* s = indexed_surface(width, height, palette);
  fill_surface(s, pixels, width, height);
  SDL_SetColorKey(s, SDL_TRUE, 0);
  return s;
}

// The scroller's state and the surfaces, as a program on a linear 8-bit
// screen keeps them.
struct SdlDemo {
  SDL_Palette* palette = nullptr;
  SDL_Surface* screen = nullptr;  // the 656 x 390 virtual screen
  SDL_Surface* sprite = nullptr;  // the moving sprite, colour key 0
  SDL_Surface* board = nullptr;   // the score board, colour key 0
  SDL_Surface* tiles = nullptr;   // every tile, 8 x 8, one under the other
  SDL_Surface* rgb = nullptr;     // the shown 320 x 200, 3 bytes a pixel
  std::vector<uint8_t> cells;     // the map, column by column, a byte a cell
  uint32_t map_width = 0, map_height = 0;
  int sprite_x = 0, sprite_y = 0, speed = 0;
  // The scroller's counters, as the demo's scroller keeps them.
  int VirX = 0, CopyColumn = kFirstCopyColumn, WorkPage = 0, X = 0;
  uint32_t ScrollCount = 0;

  explicit SdlDemo(const StartedDemo& demo) {
    pc::Vga& vga = pc::machine().vga();
    palette = SDL_AllocPalette(256);
    std::array<SDL_Color, 256> colours;
    for (int i = 0; i < 256; ++i) {
      uint8_t dac[3];
      vga.dac_entry(static_cast<uint8_t>(i), dac);
      colours[i] = SDL_Color{pc::dac_to_8bit(dac[0]), pc::dac_to_8bit(dac[1]), pc::dac_to_8bit(dac[2]), 255};
    }
    SDL_SetPaletteColors(palette, colours.data(), 0, 256);
    screen = indexed_surface(kVirtualWidth, kVirtualHeight, palette);
    fill_surface(screen, virtual_screen(vga).data(), kVirtualWidth, kVirtualHeight);

    const sprites& moving = VorlanSprite[kMovingSprite];
    std::vector<uint8_t> sprite_pixels(static_cast<size_t>(moving.x) * moving.y);
    pc::far_copy_out(sprite_pixels.data(), moving.image, sprite_pixels.size());
    sprite = keyed_surface(sprite_pixels.data(), moving.x, moving.y, palette);
    board = keyed_surface(demo.board.data(), 320, kBoardRows, palette);

    std::vector<uint8_t> tile_pixels(256 * 64);
    pc::far_copy_out(tile_pixels.data(), demo.scroll.TileDataBuf, tile_pixels.size());
    tiles = indexed_surface(8, 256 * 8, palette);
    fill_surface(tiles, tile_pixels.data(), 8, 256 * 8);

    map_width = demo.scroll.MapX;
    map_height = demo.scroll.MapY;
    cells.resize(size_t{map_width} * map_height);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = demo.scroll.MapDataBuf[static_cast<int32_t>(2 * i)];

    rgb = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 24, SDL_PIXELFORMAT_RGB24);
    sprite_x = demo.state.x;
    sprite_y = demo.state.y;
    speed = demo.state.ScrollSpeed;
    VirX = demo.scroll.VirX;
    CopyColumn = demo.scroll.CopyColumn;
    WorkPage = demo.scroll.WorkPage;
    ScrollCount = demo.scroll.ScrollCount;
    X = demo.state.VirX;
  }
  ~SdlDemo() {
    for (SDL_Surface* s : {screen, sprite, board, tiles, rgb}) SDL_FreeSurface(s);
    SDL_FreePalette(palette);
  }
  SdlDemo(const SdlDemo&) = delete;
  SdlDemo& operator=(const SdlDemo&) = delete;

  void blit(SDL_Surface* from, int fx, int fy, int w, int h, int tx, int ty) {
    SDL_Rect source{fx, fy, w, h}, target{tx, ty, w, h};
    SDL_BlitSurface(from, &source, screen, &target);
  }

  void frame() {
    for (int draw = 0; draw < 10; ++draw) blit(sprite, 0, 0, sprite->w, sprite->h, sprite_x + X, sprite_y);
    const int half = WorkPage * kHalfPixels;
    blit(screen, CopyColumn * 4, kStripRow, kHalfPixels, kPlayfieldRows, half, kPlayfieldRow);
    for (int row = kBoardBandFirst; row < kBoardBandEnd; row += kBandRows)
      blit(screen, CopyColumn * 4, kBandRow, kHalfPixels, kBandRows, half, row);
    X = half + VirX / 10;
    blit(board, 0, 0, 320, kBoardRows, X, 0);
    SDL_Rect shown{X, 0, 320, 200};
    SDL_BlitSurface(screen, &shown, rgb, nullptr);
    VirX += speed;
    if (VirX > kColumnDone) {
      const int right = (CopyColumn + kHalfPixels / 4) * 4, left = CopyColumn * 4;
      for (int i = 0; i < kTilesShown; ++i) {
        const uint8_t tile = cells[size_t{ScrollCount} * map_height + static_cast<size_t>(i)];
        blit(tiles, 0, tile * 8, 8, 8, right, kStripRow + 8 * i);
        blit(tiles, 0, tile * 8, 8, 8, left, kStripRow + 8 * i);
      }
      if (++ScrollCount > map_width - 1) ScrollCount = 0;
      CopyColumn += 2;
      if (CopyColumn > kLastCopyColumn) CopyColumn = kFirstCopyColumn;
      VirX = 0;
    }
    WorkPage = WorkPage == 0 ? 1 : 0;
  }
};

// Frames drawn on both sides before the baseline is timed, through every
// step of the column cadence at the demo's speed, then compared.
constexpr int kComparedFrames = 60;

void BM_DemoFrameBaseline(benchmark::State& state) {
  StartedDemo demo(UNCHAINED_ASSET_DIR);
  SdlDemo sdl(demo);
  for (int i = 0; i < kComparedFrames; ++i) {
    sdl.frame();
    Demo_Frame(demo.scroll, demo.state);
  }
  std::vector<uint8_t> drawn(kVirtualWidth * kVirtualHeight);
  SDL_LockSurface(sdl.screen);
  for (int y = 0; y < kVirtualHeight; ++y)
    std::memcpy(&drawn[y * kVirtualWidth], static_cast<uint8_t*>(sdl.screen->pixels) + y * sdl.screen->pitch,
                kVirtualWidth);
  SDL_UnlockSurface(sdl.screen);
  const bool same = drawn == virtual_screen(pc::machine().vga());
  for (auto _ : state) {
    sdl.frame();
    benchmark::DoNotOptimize(sdl.rgb->pixels);
  }
  state.counters["same_screen"] = same ? 1 : 0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DemoFrameBaseline);

}  // namespace

BENCHMARK_MAIN();
