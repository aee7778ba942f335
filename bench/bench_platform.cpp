// The emulated PC's hot paths against plain host code doing the same work:
//   BM_VideoStore    byte stores through the VGA datapath (write mode 0, map mask 15)
//   BM_HostStore     the same byte stores to host memory
//   BM_LatchCopy     a write-mode-1 latch copy of 16,000 bytes, video to video (rep movsb)
//   BM_HostCopy      memcpy of 64,000 bytes
//   BM_ScanOut       one unchained 320 x 200 frame to RGB
//   BM_LinearScanOut palette lookup over a linear 64,000-byte buffer to RGB
// BM_VideoFill (the same stores as one rep stosb), BM_VideoStoreViaAddressSpace
// and BM_VideoStoreViaVga show where a video store's time goes, layer by layer.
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
#include "platform/memory/address_space.h"
#include "platform/dos.h"
#include "platform/vga/frame.h"
#include "platform/machine/machine.h"

namespace {

constexpr uint16_t kVideo = 0xA000;
constexpr uint32_t kScreenBytes = 64000;

// A fresh machine in unchained 256-colour mode, as a planar engine leaves it.
pc::Machine& unchained_machine() {
  pc::Machine& machine = pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  pc::Regs regs;
  regs.ax = 0x0013;
  pc::int86(0x10, regs);
  pc::out_word(0x3C4, 0x0604);
  pc::out_word(0x3D4, 0x0014);
  pc::out_word(0x3D4, 0xE317);
  pc::out_word(0x3C4, 0x0F02);
  return machine;
}

void BM_VideoStore(benchmark::State& state) {
  unchained_machine();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      pc::poke_byte(kVideo, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset + colour));
    ++colour;
  }
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VideoStore);

// The same 64,000 bytes as one rep stosb, for comparison.
void BM_VideoFill(benchmark::State& state) {
  unchained_machine();
  uint8_t colour = 0;
  for (auto _ : state) pc::rep_stosb(pc::FarAddr{kVideo, 0}, colour++, static_cast<uint16_t>(kScreenBytes));
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VideoFill);

// Diagnostics of BM_VideoStore's cost: the same stores entering below
// pc::poke_byte (the machine's address space, then the VGA itself).
void BM_VideoStoreViaAddressSpace(benchmark::State& state) {
  pc::AddressSpace& memory = unchained_machine().memory();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      memory.write8(pc::FarAddr{kVideo, static_cast<uint16_t>(offset)}, static_cast<uint8_t>(offset + colour));
    ++colour;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VideoStoreViaAddressSpace);

void BM_VideoStoreViaVga(benchmark::State& state) {
  pc::Vga& vga = unchained_machine().vga();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      vga.write(0xA0000 + offset, static_cast<uint8_t>(offset + colour));
    ++colour;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_VideoStoreViaVga);

void BM_HostStore(benchmark::State& state) {
  std::vector<uint8_t> buffer(0x10000);
  // Through a volatile pointer every store stays a single byte store.
  volatile uint8_t* memory = buffer.data();
  uint8_t colour = 0;
  for (auto _ : state) {
    for (uint32_t offset = 0; offset < kScreenBytes; ++offset)
      memory[static_cast<uint16_t>(offset)] = static_cast<uint8_t>(offset + colour);
    ++colour;
  }
  benchmark::DoNotOptimize(buffer.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostStore);

void BM_LatchCopy(benchmark::State& state) {
  unchained_machine();
  for (uint32_t offset = 0; offset < 16000; ++offset)
    pc::poke_byte(kVideo, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 7));
  pc::out_word(0x3CE, 0x4105);  // write mode 1
  // As the engine's block copies do it: one rep movsb per block.
  for (auto _ : state) pc::rep_movsb(pc::FarAddr{kVideo, 32000}, pc::FarAddr{kVideo, 0}, 16000);
  benchmark::DoNotOptimize(pc::peek_byte(kVideo, 32000));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16000 * 4);
}
BENCHMARK(BM_LatchCopy);

void BM_HostCopy(benchmark::State& state) {
  std::vector<uint8_t> source(kScreenBytes, 0x5A), destination(kScreenBytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kScreenBytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_HostCopy);

void BM_ScanOut(benchmark::State& state) {
  pc::Machine& machine = unchained_machine();
  pc::Vga& vga = machine.vga();
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
      vga.set_plane_byte(plane, static_cast<uint16_t>(offset), static_cast<uint8_t>(offset * 13 + plane * 71));
  auto frame = std::make_unique<pc::Frame>();
  const pc::PcTime start = vga.next_frame_start(machine.now());
  for (auto _ : state) {
    vga.compose_frame(start, *frame);
    benchmark::DoNotOptimize(frame->rgb.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_ScanOut);

void BM_LinearScanOut(benchmark::State& state) {
  std::vector<uint8_t> pixels(kScreenBytes);
  for (uint32_t i = 0; i < kScreenBytes; ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  // The same lookup technique as the scan-out: a 4-byte entry per colour,
  // stored 3 bytes apart, the last pixel as three single bytes.
  std::array<uint32_t, 256> palette;
  for (int i = 0; i < 256; ++i) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0};
    std::memcpy(&palette[i], bytes, 4);
  }
  auto frame = std::make_unique<pc::Frame>();
  for (auto _ : state) {
    uint8_t* rgb = frame->rgb.data();
    for (uint32_t i = 0; i + 1 < kScreenBytes; ++i, rgb += 3) std::memcpy(rgb, &palette[pixels[i]], 4);
    std::memcpy(rgb, &palette[pixels[kScreenBytes - 1]], 3);
    benchmark::DoNotOptimize(frame->rgb.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_LinearScanOut);

}  // namespace

BENCHMARK_MAIN();
