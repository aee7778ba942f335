// The font printer beside plain host code doing the same work, in one run; a
// pair reads BM_X / BM_XBaseline:
//   BM_StringPrint          a line of 40 opaque glyphs through pBitImgCp
//   BM_StringPrintBaseline  the same glyphs, opaque with the cleared strip, into a linear 8-bit host buffer
//   BM_StringCPrint         the same line with its shadow: two opaque glyph copies a character
//   BM_StringCPrintBaseline the shadow and the glyph, each opaque with its strip, into a linear host buffer
//   BM_StringFPrint         the same line through the byte-aligned copy, against BM_StringPrint
//   BM_StringFPrintBaseline the same transparent glyphs in its bit order into a linear host buffer
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/display.h"
#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/firmware/rom_font.h"
#include "platform/machine/machine.h"
#include "text/text.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kLine = 40, kGlyph = 8;
constexpr uint8_t kInk = 115, kShadow = 8;

void boot_planar() {
  pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  Vga_Plane();
}

std::vector<uint8_t> line_codes() {
  std::vector<uint8_t> codes;
  for (int i = 0; i < kLine; ++i) codes.push_back(static_cast<uint8_t>(33 + (i * 7) % 200));
  codes.push_back(0);
  return codes;
}

pc::FarPtr<uint8_t> far_line() {
  const std::vector<uint8_t> codes = line_codes();
  const pc::FarPtr<uint8_t> text = pc::far_malloc(static_cast<uint32_t>(codes.size()));
  pc::far_copy_in(text, codes.data(), codes.size());
  return text;
}

void BM_StringPrint(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> text = far_line();
  int16_t y = 0;
  for (auto _ : state) {
    Print.StringPrint(0, y, text, kInk);
    y = static_cast<int16_t>((y + kGlyph) % (kHeight - kGlyph));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLine);
}
BENCHMARK(BM_StringPrint);

// An opaque glyph with its cleared strip into a linear host screen.
void host_glyph(std::vector<uint8_t>& screen, uint8_t code, int x, int y, uint8_t colour) {
  const uint8_t* glyph = &pc::kRomFont8x8[kGlyph * code];
  for (int r = 0; r < kGlyph; ++r) {
    uint8_t* row = &screen[(y + r) * kWidth + x];
    for (int k = 0; k < kGlyph; ++k) row[k] = (glyph[r] & (0x80 >> k)) ? colour : 0;
    for (int k = kGlyph; k < kGlyph + 4 && x + k < kWidth; ++k) row[k] = 0;
  }
}

void BM_StringPrintBaseline(benchmark::State& state) {
  const std::vector<uint8_t> codes = line_codes();
  std::vector<uint8_t> screen(kWidth * kHeight);
  int y = 0;
  for (auto _ : state) {
    for (int i = 0; codes[i]; ++i) host_glyph(screen, codes[i], kGlyph * i, y, kInk);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    y = (y + kGlyph) % (kHeight - kGlyph);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLine);
}
BENCHMARK(BM_StringPrintBaseline);

// Lines of 39 characters, so that every shadow lies on the page.
void BM_StringCPrint(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> text = far_line();
  text[kLine - 1] = 0;
  int16_t y = 0;
  for (auto _ : state) {
    Print.StringCPrint(0, y, text, kInk, kShadow);
    y = static_cast<int16_t>((y + kGlyph) % (kHeight - 2 * kGlyph));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kLine - 1));
}
BENCHMARK(BM_StringCPrint);

void BM_StringCPrintBaseline(benchmark::State& state) {
  std::vector<uint8_t> codes = line_codes();
  codes[kLine - 1] = 0;
  std::vector<uint8_t> screen(kWidth * kHeight);
  int y = 0;
  for (auto _ : state) {
    for (int i = 0; codes[i]; ++i) {
      host_glyph(screen, codes[i], kGlyph * i + 1, y + 1, kShadow);
      host_glyph(screen, codes[i], kGlyph * i, y, kInk);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    y = (y + kGlyph) % (kHeight - 2 * kGlyph);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kLine - 1));
}
BENCHMARK(BM_StringCPrintBaseline);

void BM_StringFPrint(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> text = far_line();
  int16_t y = 0;
  for (auto _ : state) {
    Print.StringFPrint(0, y, text, kInk);
    y = static_cast<int16_t>((y + kGlyph) % (kHeight - kGlyph));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLine);
}
BENCHMARK(BM_StringFPrint);

void BM_StringFPrintBaseline(benchmark::State& state) {
  static constexpr int kBitOfPixel[8] = {4, 5, 6, 7, 0, 1, 2, 3};
  const std::vector<uint8_t> codes = line_codes();
  std::vector<uint8_t> screen(kWidth * kHeight);
  int y = 0;
  for (auto _ : state) {
    for (int i = 0; codes[i]; ++i) {
      const uint8_t* glyph = &pc::kRomFont8x8[kGlyph * codes[i]];
      for (int r = 0; r < kGlyph; ++r) {
        uint8_t* row = &screen[(y + r) * kWidth + kGlyph * i];
        for (int k = 0; k < kGlyph; ++k)
          if (glyph[r] & (1 << kBitOfPixel[k])) row[k] = kInk;
      }
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    y = (y + kGlyph) % (kHeight - kGlyph);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLine);
}
BENCHMARK(BM_StringFPrintBaseline);

}  // namespace

BENCHMARK_MAIN();
