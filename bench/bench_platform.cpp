// The emulated PC's hot paths, each beside plain host code doing the same work
// in the same run. Emulated side, then its host baseline:
//   BM_EmuStore             BM_HostStore            64,000 byte stores, map mask 15
//   BM_EmuFill              BM_HostFill             the same 64,000 bytes as one rep stosb / memset
//   BM_EmuColumnStore       BM_HostColumnStore      320 x 200 column by column, map mask set per column
//   BM_EmuMaskedStore       BM_HostMaskedStore      64,000 reads then stores, write mode 0, bit mask 0F
//   BM_EmuLatchStore        BM_HostLatchStore       64,000 stores of the latches, write mode 1
//   BM_EmuLatchColumnCopy   BM_HostColumnCopy       41 columns of 8 pixels x 200 rows, one rep_movsb_2d a
//                                                   column as the engine's rectangle copy (mem2DCp) does it
//   BM_EmuTileColumn        BM_HostTileColumnByColumn  44 opaque 8 x 8 tiles down one column, a pixel
//                           BM_HostTileColumn       column at a time (and the row-order host copy)
//   BM_EmuSprite            BM_HostSpriteByColumn   a 42 x 42 transparent sprite, column by column
//                           BM_HostSpriteByRow      (and the row-order host blit)
//   BM_EmuHeadlessFrame     BM_HostFrameCopy        one frame's retrace polls, scan-out and hash
//   BM_EmuScanOut           BM_HostScanOut          one unchained 320 x 200 frame to RGB
//   BM_EmuLatchCopy         BM_HostCopy             a whole-page latch copy (64,000 pixels)
// The store pairs count stores: one emulated store to an offset against one
// host byte store. The copy, tile and sprite pairs count pixels: the host side
// moves every pixel that the planes hold.
// The tile and sprite walks go down each screen column with one call, as a
// planar blitter's inner loop does (pc::copy_column, pc::copy_column_nonzero);
// BM_EmuTileColumnByPeekPoke and BM_EmuSpriteByPeekPoke are the same walks a
// byte at a time, and BM_EmuLatchColumnCopyByRow the column copy one rep movsb
// a row, for comparison.
// BM_EmuStoreViaAddressSpace and BM_EmuStoreViaVga are BM_EmuStore entering
// below pc::poke_byte, to show where a store's time goes layer by layer;
// BM_EmuMapMaskWrite and BM_EmuBitMaskWrite time one register write (out dx,ax)
// each, which has no host counterpart.
// What keeps some pairs far apart, however short the machine's own path: the
// program makes one call per byte, and each call stores at least one plane
// byte or cell on its own, while the compiler turns the host loops into 16- or
// 32-byte vector stores. The latch baseline becomes a memset (some 40 bytes a
// nanosecond against one emulated store in about a nanosecond), the masked
// baseline a vector read-modify-write against a latch load, a cell read and a
// cell store per emulated pair, and a tile's eight 8-byte host rows stand
// against 64 single-byte plane stores and eight map-mask writes (each port
// access also counts its microsecond of PC time, a load and a store of the
// machine's own that the next access waits for). The column pair is the
// nearest: both sides are written as one byte store a row, and only the
// host's does the compiler turn into row order and vector stores.
// Every loop starts on a 64-byte boundary, so that no pair is compared across
// a difference in where its loops happen to fall: a small loop that straddles
// such a boundary can take a cycle more per iteration on its own.
#pragma GCC optimize("align-loops=64")

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/memory/address_space.h"
#include "platform/vga/frame.h"
#include "platform/vga/vga.h"

namespace {

constexpr uint16_t kVideo = 0xA000;
constexpr uint32_t kScreenBytes = 64000;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint16_t kPlanePitch = kWidth / 4;  // bytes per line in each plane

constexpr uint16_t kSequencer = vga::kSequencerIndex;
constexpr uint16_t kGraphics = vga::kGraphicsIndex;
constexpr uint16_t kCrtController = vga::kCrtcIndex;
constexpr uint16_t kInputStatus1 = vga::kInputStatus1;

// A fresh machine in unchained 256-colour mode, as a planar engine leaves it.
pc::Machine& unchained_machine(std::unique_ptr<pc::FrontEnd> front_end = std::make_unique<pc::host::CaptureFrontEnd>(0)) {
  pc::Machine& machine = pc::reboot(std::move(front_end));
  pc::Regs regs;
  regs.ax = 0x0013;
  pc::int86(0x10, regs);
  pc::out_word(kSequencer, 0x0604);
  pc::out_word(kCrtController, 0x0014);
  pc::out_word(kCrtController, 0xE317);
  pc::out_word(kSequencer, 0x0F02);
  return machine;
}

void set_map_mask(uint8_t mask) { pc::out_word(kSequencer, static_cast<uint16_t>((mask << 8) | 0x02)); }

// Every plane byte a different value, so that no copy or scan-out sees a
// uniform page.
void fill_planes(pc::Vga& vga) {
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
      vga.set_plane_byte(plane, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 13 + plane * 71));
}

// bytes in a block of the far heap, where the program keeps its images.
pc::FarPtr<uint8_t> on_far_heap(const std::vector<uint8_t>& bytes) {
  const pc::FarPtr<uint8_t> block = pc::far_malloc(static_cast<uint32_t>(bytes.size()));
  pc::far_copy_in(block, bytes.data(), bytes.size());
  return block;
}

// A host buffer of 64 KiB, every byte a different value from its neighbours.
std::vector<uint8_t> host_noise() {
  std::vector<uint8_t> buffer(0x10000);
  for (uint32_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13);
  return buffer;
}

// ---- Stores with map mask 15 ----

void BM_EmuStore(benchmark::State& state) {
  unchained_machine();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      pc::poke_byte(kVideo, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset + colour));
    ++colour;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuStore);

// The loop a competent programmer writes; the compiler is free to vectorise it.
void BM_HostStore(benchmark::State& state) {
  std::vector<uint8_t> buffer(0x10000);
  uint8_t* memory = buffer.data();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      memory[offset] = static_cast<uint8_t>(offset + colour);
    ++colour;
    benchmark::DoNotOptimize(memory);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostStore);

void BM_EmuFill(benchmark::State& state) {
  unchained_machine();
  uint8_t colour = 0;
  for (auto _ : state) {
    pc::rep_stosb(pc::FarAddr{kVideo, 0}, colour++, static_cast<uint16_t>(kScreenBytes));
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuFill);

void BM_HostFill(benchmark::State& state) {
  std::vector<uint8_t> buffer(0x10000);
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(buffer.data(), colour++, kScreenBytes);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostFill);

// BM_EmuStore entering below pc::poke_byte: the machine's address space, then
// the VGA itself.
void BM_EmuStoreViaAddressSpace(benchmark::State& state) {
  pc::AddressSpace& memory = unchained_machine().memory();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      memory.write8(pc::FarAddr{kVideo, static_cast<uint16_t>(offset)}, static_cast<uint8_t>(offset + colour));
    ++colour;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuStoreViaAddressSpace);

void BM_EmuStoreViaVga(benchmark::State& state) {
  pc::Vga& vga = unchained_machine().vga();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      vga.write(0xA0000 + offset, static_cast<uint8_t>(offset + colour));
    ++colour;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuStoreViaVga);

// What one map-mask and one bit-mask write cost through the port bus, the
// fast path following each (the time the machine counts for each port
// access included).
void BM_EmuMapMaskWrite(benchmark::State& state) {
  unchained_machine();
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) set_map_mask(static_cast<uint8_t>(1 << (i & 3)));
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_EmuMapMaskWrite);

void BM_EmuBitMaskWrite(benchmark::State& state) {
  unchained_machine();
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i) pc::out_word(kGraphics, static_cast<uint16_t>(((0x0F << (i & 3)) & 0xFF) << 8 | 0x08));
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_EmuBitMaskWrite);

// ---- One plane at a time, the map mask changed every column ----

void BM_EmuColumnStore(benchmark::State& state) {
  unchained_machine();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (int x = 0; x < kWidth; ++x) {
      set_map_mask(static_cast<uint8_t>(1 << (x & 3)));
      for (int row = 0; row < kHeight; ++row)
        pc::poke_byte(kVideo, static_cast<uint16_t>(row * kPlanePitch + x / 4), static_cast<uint8_t>(x + row + colour));
    }
    ++colour;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_EmuColumnStore);

void BM_HostColumnStore(benchmark::State& state) {
  std::vector<uint8_t> screen(kWidth * kHeight);
  uint8_t* pixels = screen.data();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (int x = 0; x < kWidth; ++x)
      for (int row = 0; row < kHeight; ++row) pixels[row * kWidth + x] = static_cast<uint8_t>(x + row + colour);
    ++colour;
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_HostColumnStore);

// ---- Stores through the full datapath ----

// Write mode 0 under bit mask 0F: the read loads the latches, so the store
// keeps each plane's high four bits of the old byte, as a fill with the
// logical function on does.
void BM_EmuMaskedStore(benchmark::State& state) {
  fill_planes(unchained_machine().vga());
  pc::out_word(kGraphics, 0x0F08);
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset) {
      const auto at = static_cast<uint16_t>(offset);
      pc::peek_byte(kVideo, at);
      pc::poke_byte(kVideo, at, static_cast<uint8_t>(offset + colour));
    }
    ++colour;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuMaskedStore);

void BM_HostMaskedStore(benchmark::State& state) {
  std::vector<uint8_t> buffer = host_noise();
  uint8_t* memory = buffer.data();
  constexpr uint8_t kMask = 0x0F;
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset) {
      const auto v = static_cast<uint8_t>(offset + colour);
      memory[offset] = static_cast<uint8_t>((memory[offset] & ~kMask) | (v & kMask));
    }
    ++colour;
    benchmark::DoNotOptimize(memory);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostMaskedStore);

// Write mode 1: each store puts down the latches from the last read, whatever
// the byte stored. The latches come from a different byte every iteration.
void BM_EmuLatchStore(benchmark::State& state) {
  fill_planes(unchained_machine().vga());
  pc::out_word(kGraphics, 0x4105);
  uint8_t colour = 0;
  for (auto _ : state) {
    pc::peek_byte(kVideo, static_cast<uint16_t>(0xFF00 + colour++));
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      pc::poke_byte(kVideo, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset));
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuLatchStore);

void BM_HostLatchStore(benchmark::State& state) {
  std::vector<uint8_t> buffer = host_noise();
  uint8_t* memory = buffer.data();
  uint8_t colour = 0;
  for (auto _ : state) {
    const uint8_t latch = memory[0xFF00 + colour++];
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset) memory[offset] = latch;
    benchmark::DoNotOptimize(memory);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostLatchStore);

// ---- Latch copies of 8-pixel columns ----

// A 656-pixel virtual line (164 bytes a plane): the left 41 columns of 2 bytes
// copied to the right half, a column at a time, one rep movsb a row as the
// engine's rectangle copy does it.
constexpr uint16_t kWidePitch = 164;
constexpr int kCopyColumns = 41;

void BM_EmuLatchColumnCopy(benchmark::State& state) {
  pc::Machine& machine = unchained_machine();
  fill_planes(machine.vga());
  pc::out_word(kCrtController, 0x5213);  // CRT offset 82: 164 bytes a line
  pc::out_word(kGraphics, 0x4105);
  for (auto _ : state) {
    for (int column = 0; column < kCopyColumns; ++column) {
      const auto src = static_cast<uint16_t>(column * 2);
      const auto dst = static_cast<uint16_t>(kWidePitch / 2 + column * 2);
      pc::rep_movsb_2d(pc::FarAddr{kVideo, dst}, kWidePitch, pc::FarAddr{kVideo, src}, kWidePitch, 2, kHeight);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, kWidePitch / 2));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCopyColumns * 8 * kHeight);
}
BENCHMARK(BM_EmuLatchColumnCopy);

void BM_EmuLatchColumnCopyByRow(benchmark::State& state) {
  pc::Machine& machine = unchained_machine();
  fill_planes(machine.vga());
  pc::out_word(kCrtController, 0x5213);
  pc::out_word(kGraphics, 0x4105);
  for (auto _ : state) {
    for (int column = 0; column < kCopyColumns; ++column) {
      auto src = static_cast<uint16_t>(column * 2);
      auto dst = static_cast<uint16_t>(kWidePitch / 2 + column * 2);
      for (int row = 0; row < kHeight; ++row) {
        pc::rep_movsb(pc::FarAddr{kVideo, dst}, pc::FarAddr{kVideo, src}, 2);
        src = static_cast<uint16_t>(src + kWidePitch);
        dst = static_cast<uint16_t>(dst + kWidePitch);
      }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, kWidePitch / 2));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCopyColumns * 8 * kHeight);
}
BENCHMARK(BM_EmuLatchColumnCopyByRow);

// The same columns of a linear screen, 4 bytes for every plane byte: 8 bytes a row.
void BM_HostColumnCopy(benchmark::State& state) {
  constexpr int kLine = kWidePitch * 4;
  std::vector<uint8_t> screen(kLine * kHeight);
  for (uint32_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13);
  uint8_t* pixels = screen.data();
  for (auto _ : state) {
    for (int column = 0; column < kCopyColumns; ++column) {
      const uint8_t* src = pixels + column * 8;
      uint8_t* dst = pixels + kLine / 2 + column * 8;
      for (int row = 0; row < kHeight; ++row, src += kLine, dst += kLine) std::memcpy(dst, src, 8);
    }
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCopyColumns * 8 * kHeight);
}
BENCHMARK(BM_HostColumnCopy);

// ---- A column of 8 x 8 tiles ----

constexpr int kTiles = 44;
constexpr int kTileBytes = 64;
constexpr int kTileX = 16;  // on a plane byte boundary

// The tiles' pixels, tile after tile.
std::vector<uint8_t> tile_pixels() {
  std::vector<uint8_t> pixels(kTiles * kTileBytes);
  for (int t = 0; t < kTiles; ++t)
    for (int i = 0; i < kTileBytes; ++i) pixels[t * kTileBytes + i] = static_cast<uint8_t>(t * 29 + i * 7 + 1);
  return pixels;
}

// The tiles live where the program keeps them, on the far heap; each of a
// tile's 8 pixel columns is one map mask and one walk of 8 bytes down the
// column. Each iteration starts the column on a different tile.
void BM_EmuTileColumn(benchmark::State& state) {
  unchained_machine();
  const pc::FarPtr<uint8_t> tiles = on_far_heap(tile_pixels());
  int first = 0;
  for (auto _ : state) {
    for (int t = 0; t < kTiles; ++t) {
      const auto src = static_cast<uint16_t>(tiles.offset() + ((t + first) % kTiles) * kTileBytes);
      const auto top = static_cast<uint16_t>(t * 8 * kPlanePitch + kTileX / 4);
      for (int px = 0; px < 8; ++px) {
        set_map_mask(static_cast<uint8_t>(1 << ((kTileX + px) & 3)));
        pc::copy_column(pc::FarAddr{kVideo, static_cast<uint16_t>(top + px / 4)}, kPlanePitch,
                        pc::FarAddr{tiles.segment(), static_cast<uint16_t>(src + px)}, 8, 8);
      }
    }
    first = (first + 1) % kTiles;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, kTileX / 4));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTiles * kTileBytes);
}
BENCHMARK(BM_EmuTileColumn);

void BM_EmuTileColumnByPeekPoke(benchmark::State& state) {
  unchained_machine();
  const pc::FarPtr<uint8_t> tiles = on_far_heap(tile_pixels());
  int first = 0;
  for (auto _ : state) {
    for (int t = 0; t < kTiles; ++t) {
      const auto src = static_cast<uint16_t>(tiles.offset() + ((t + first) % kTiles) * kTileBytes);
      const auto top = static_cast<uint16_t>(t * 8 * kPlanePitch + kTileX / 4);
      for (int px = 0; px < 8; ++px) {
        set_map_mask(static_cast<uint8_t>(1 << ((kTileX + px) & 3)));
        const auto at = static_cast<uint16_t>(top + px / 4);
        for (int r = 0; r < 8; ++r)
          pc::poke_byte(kVideo, static_cast<uint16_t>(at + r * kPlanePitch),
                        pc::peek_byte(tiles.segment(), static_cast<uint16_t>(src + r * 8 + px)));
      }
    }
    first = (first + 1) % kTiles;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, kTileX / 4));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTiles * kTileBytes);
}
BENCHMARK(BM_EmuTileColumnByPeekPoke);

// The planar walk on a linear host screen: each tile a pixel column at a time.
void BM_HostTileColumnByColumn(benchmark::State& state) {
  const std::vector<uint8_t> tiles = tile_pixels();
  std::vector<uint8_t> screen(kWidth * kTiles * 8);
  uint8_t* pixels = screen.data();
  int first = 0;
  for (auto _ : state) {
    for (int t = 0; t < kTiles; ++t) {
      const uint8_t* src = tiles.data() + ((t + first) % kTiles) * kTileBytes;
      uint8_t* dst = pixels + t * 8 * kWidth + kTileX;
      for (int px = 0; px < 8; ++px)
        for (int r = 0; r < 8; ++r) dst[r * kWidth + px] = src[r * 8 + px];
    }
    first = (first + 1) % kTiles;
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTiles * kTileBytes);
}
BENCHMARK(BM_HostTileColumnByColumn);

// The row-order copy, one memcpy a tile row, as a second reference.
void BM_HostTileColumn(benchmark::State& state) {
  const std::vector<uint8_t> tiles = tile_pixels();
  std::vector<uint8_t> screen(kWidth * kTiles * 8);
  uint8_t* pixels = screen.data();
  int first = 0;
  for (auto _ : state) {
    for (int t = 0; t < kTiles; ++t) {
      const uint8_t* src = tiles.data() + ((t + first) % kTiles) * kTileBytes;
      uint8_t* dst = pixels + t * 8 * kWidth + kTileX;
      for (int r = 0; r < 8; ++r) std::memcpy(dst + r * kWidth, src + r * 8, 8);
    }
    first = (first + 1) % kTiles;
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTiles * kTileBytes);
}
BENCHMARK(BM_HostTileColumn);

// ---- A transparent sprite ----

constexpr int kSprite = 42;
constexpr int kSpriteY = 60;

// About 30% of the pixels are 0, transparent, in no simple pattern.
std::vector<uint8_t> sprite_pixels() {
  std::vector<uint8_t> pixels(kSprite * kSprite);
  for (int i = 0; i < kSprite * kSprite; ++i) {
    const auto hashed = static_cast<uint32_t>(i) * 2654435761u;
    pixels[i] = (hashed >> 16) % 10 < 3 ? 0 : static_cast<uint8_t>(1 + (hashed >> 8) % 255);
  }
  return pixels;
}

// The x the sprite is drawn at moves every iteration, through all four planes.
int sprite_x(int64_t iteration) { return 100 + static_cast<int>(iteration & 7); }

// Column by column as a planar blitter goes: one map mask a column, then the
// column's transparent walk from the far heap in one call.
void BM_EmuSprite(benchmark::State& state) {
  unchained_machine();
  const pc::FarPtr<uint8_t> sprite = on_far_heap(sprite_pixels());
  int64_t iteration = 0;
  for (auto _ : state) {
    const int x0 = sprite_x(iteration++);
    for (int column = 0; column < kSprite; ++column) {
      const int x = x0 + column;
      set_map_mask(static_cast<uint8_t>(1 << (x & 3)));
      pc::copy_column_nonzero(pc::FarAddr{kVideo, static_cast<uint16_t>(kSpriteY * kPlanePitch + x / 4)}, kPlanePitch,
                              pc::FarAddr{sprite.segment(), static_cast<uint16_t>(sprite.offset() + column)}, kSprite,
                              kSprite);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_EmuSprite);

void BM_EmuSpriteByPeekPoke(benchmark::State& state) {
  unchained_machine();
  const pc::FarPtr<uint8_t> sprite = on_far_heap(sprite_pixels());
  int64_t iteration = 0;
  for (auto _ : state) {
    const int x0 = sprite_x(iteration++);
    for (int column = 0; column < kSprite; ++column) {
      const int x = x0 + column;
      set_map_mask(static_cast<uint8_t>(1 << (x & 3)));
      for (int row = 0; row < kSprite; ++row) {
        const uint8_t v = pc::peek_byte(sprite.segment(), static_cast<uint16_t>(sprite.offset() + row * kSprite + column));
        if (v != 0) pc::poke_byte(kVideo, static_cast<uint16_t>((kSpriteY + row) * kPlanePitch + x / 4), v);
      }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_EmuSpriteByPeekPoke);

void BM_HostSpriteByColumn(benchmark::State& state) {
  const std::vector<uint8_t> sprite = sprite_pixels();
  std::vector<uint8_t> screen(kWidth * kHeight);
  uint8_t* pixels = screen.data();
  int64_t iteration = 0;
  for (auto _ : state) {
    const int x0 = sprite_x(iteration++);
    for (int column = 0; column < kSprite; ++column)
      for (int row = 0; row < kSprite; ++row) {
        const uint8_t v = sprite[row * kSprite + column];
        if (v != 0) pixels[(kSpriteY + row) * kWidth + x0 + column] = v;
      }
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_HostSpriteByColumn);

void BM_HostSpriteByRow(benchmark::State& state) {
  const std::vector<uint8_t> sprite = sprite_pixels();
  std::vector<uint8_t> screen(kWidth * kHeight);
  uint8_t* pixels = screen.data();
  int64_t iteration = 0;
  for (auto _ : state) {
    const int x0 = sprite_x(iteration++);
    for (int row = 0; row < kSprite; ++row) {
      const uint8_t* src = sprite.data() + row * kSprite;
      uint8_t* dst = pixels + (kSpriteY + row) * kWidth + x0;
      for (int column = 0; column < kSprite; ++column)
        if (src[column] != 0) dst[column] = src[column];
    }
    benchmark::DoNotOptimize(pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_HostSpriteByRow);

// ---- The fixed cost of a headless frame ----

// display's wait for the start of a vertical retrace: one frame of PC time,
// so one scan-out and one hash.
void BM_EmuHeadlessFrame(benchmark::State& state) {
  // Keeps no frame but hashes each one, as the frame log does.
  auto owned = std::make_unique<pc::host::CaptureFrontEnd>(0, /*hash_frames=*/true);
  pc::host::CaptureFrontEnd& front_end = *owned;
  pc::Machine& machine = unchained_machine(std::move(owned));
  fill_planes(machine.vga());
  const auto wait_retrace_start = [] {
    while ((pc::in_byte(kInputStatus1) & 0x09) == 0x09) {
    }
    while ((pc::in_byte(kInputStatus1) & 0x09) != 0x09) {
    }
  };
  // Lined up on a retrace start, so that every pass is exactly one frame.
  wait_retrace_start();
  const uint64_t frames_before = machine.frames_shown();
  for (auto _ : state) {
    wait_retrace_start();
    benchmark::DoNotOptimize(front_end.last_hash());
  }
  // Kept in the report, so that a run shows the loop took one frame a pass.
  state.counters["frames_per_iteration"] =
      static_cast<double>(machine.frames_shown() - frames_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EmuHeadlessFrame);

// A 320 x 200 frame of 32-bit pixels, as a host keeps one: 256,000 bytes.
// (pc::Frame holds 192,000, 3 bytes a pixel.)
void BM_HostFrameCopy(benchmark::State& state) {
  constexpr size_t kFrameBytes = 256000;
  std::vector<uint8_t> source(kFrameBytes), destination(kFrameBytes);
  for (size_t i = 0; i < kFrameBytes; ++i) source[i] = static_cast<uint8_t>(i * 13);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kFrameBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_HostFrameCopy);

// ---- Scan-out ----

void BM_EmuScanOut(benchmark::State& state) {
  pc::Machine& machine = unchained_machine();
  pc::Vga& vga = machine.vga();
  fill_planes(vga);
  auto frame = std::make_unique<pc::Frame>();
  const pc::PcTime start = vga.next_frame_start(machine.now());
  for (auto _ : state) {
    vga.compose_frame(start, *frame);
    benchmark::DoNotOptimize(frame->rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_EmuScanOut);

void BM_HostScanOut(benchmark::State& state) {
  std::vector<uint8_t> pixels(kScreenBytes);
  for (uint32_t i = 0; i < kScreenBytes; ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  // The portable lookup of the scan-out: each colour's 3 bytes in a word, and
  // in a second table 3 bytes up, so that a pair of pixels is one OR and one
  // 8-byte store 6 bytes after the last, the last pair stored as 6 bytes.
  // (The scan-out uses byte permutes instead where the host has AVX-512 VBMI.)
  std::array<uint64_t, 256> left, right;
  for (int i = 0; i < 256; ++i) {
    const uint8_t bytes[8] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
    std::memcpy(&left[i], bytes, 8);
    right[i] = left[i] << 24;
  }
  auto frame = std::make_unique<pc::Frame>();
  for (auto _ : state) {
    uint8_t* rgb = frame->rgb.data();
    for (uint32_t i = 0; i + 2 < kScreenBytes; i += 2, rgb += 6) {
      const uint64_t pair = left[pixels[i]] | right[pixels[i + 1]];
      std::memcpy(rgb, &pair, 8);
    }
    const uint64_t last = left[pixels[kScreenBytes - 2]] | right[pixels[kScreenBytes - 1]];
    std::memcpy(rgb, &last, 6);
    benchmark::DoNotOptimize(frame->rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostScanOut);

// ---- Whole-page latch copy ----

void BM_EmuLatchCopy(benchmark::State& state) {
  unchained_machine();
  for (uint32_t offset = 0; offset < 16000; ++offset)
    pc::poke_byte(kVideo, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 7));
  pc::out_word(kGraphics, 0x4105);
  // As the engine's block copies do it: one rep movsb per block.
  for (auto _ : state) {
    pc::rep_movsb(pc::FarAddr{kVideo, 32000}, pc::FarAddr{kVideo, 0}, 16000);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 32000));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16000 * 4);
}
BENCHMARK(BM_EmuLatchCopy);

void BM_HostCopy(benchmark::State& state) {
  std::vector<uint8_t> source(kScreenBytes), destination(kScreenBytes);
  for (uint32_t i = 0; i < kScreenBytes; ++i) source[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kScreenBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostCopy);

}  // namespace

BENCHMARK_MAIN();
