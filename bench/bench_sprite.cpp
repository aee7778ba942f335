// The sprite paths beside plain host code doing the same work, in one run; a
// pair reads BM_X / BM_XBaseline:
//   BM_DecodeData        Decode_Data of a 320 x 200 run-length image, four records a stretch,
//                        timed by hand (its name then ends in /manual_time)
//   BM_DecodeSpr         Decode_Spr of the same four records as one range, timed by hand
//   BM_IncodeData        Incode_Data of four raw records of the same picture, timed by hand
//   BM_DecodeDataBaseline  memcpy of the 64,000 pixels, four times (also for BM_DecodeSpr and
//                        BM_IncodeData)
//   BM_DecodeStream/0, /1  the decoder alone on the same stream, host buffer to host buffer, four
//                        times (0: the portable decoder, 1: the best this host runs), against
//                        BM_DecodeDataBaseline: what of Decode_Data is the decoding
//   BM_SprCpMode0        pSprCp0_7 of a 64 x 64 transparent sprite, mode 0, into video memory
//   BM_SprCpMode0Baseline  the same transparent copy into a linear 8-bit host buffer
//   BM_SprCpTurned       modes 4 to 7 (column walks), one of each, against BM_SprCpMode0 x 4
//   BM_ZoomSpr2x         pZoomSpr0123 of the 64 x 64 sprite to 128 x 128, into video memory
//   BM_ZoomSpr2xBaseline   the same accumulator zoom into a linear 8-bit host buffer
//   BM_RotSpr            Rot_Mode of the 64 x 64 sprite turned 30 degrees at its own size
//   BM_RotSprBaseline      the same walk writing a linear 8-bit host buffer
//   BM_ImgFillPage       pImgFill of a whole 320 x 200 page
//   BM_ImgFillPageBaseline memset of a 320 x 200 8-bit host buffer
#pragma GCC optimize("align-loops=64")

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/scene.h"
#include "display/display.h"
#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"

namespace {

constexpr int kSprite = 64;

void boot_planar() {
  pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
  Vga_Plane();
  COPY_MODE = 0;
}


// A 64 x 64 sprite about one third transparent.
std::vector<uint8_t> sprite_pixels() {
  std::vector<uint8_t> pixels(kSprite * kSprite);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      const int dx = x - 32, dy = y - 32;
      pixels[y * kSprite + x] = dx * dx + dy * dy < 900 ? static_cast<uint8_t>(1 + (x + y) % 200) : 0;
    }
  return pixels;
}

// Each timed stretch decodes kDecodesAtOnce records made beforehand, and the
// baseline copies as many times. Decode_Data's stretches are timed by hand
// with the steady clock, which costs a few tens of nanoseconds a reading: the
// benchmark's own pause and resume read the process's CPU clock too, a system
// call, and resuming does so inside the stretch it times.
constexpr int kDecodesAtOnce = 4;

// Each iteration gives kDecodesAtOnce records of `original`'s size the image
// `bytes` (outside the stretch), times `work` on them by hand with the steady
// clock, then checks that each is `done` and frees it.
template <class Work, class Done>
void time_stretches(benchmark::State& state, const sprites& original, const std::vector<uint8_t>& bytes, Work work,
                    Done done, const char* not_done) {
  sprites records[kDecodesAtOnce];
  for (auto _ : state) {
    for (sprites& record : records) {
      record = original;
      record.image = pc::far_malloc(static_cast<uint32_t>(bytes.size()));
      pc::far_copy_in(record.image, bytes.data(), bytes.size());
    }
    const auto start = std::chrono::steady_clock::now();
    work(records);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    for (sprites& record : records) {
      if (!done(record)) state.SkipWithError(not_done);
      Free(&record);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodesAtOnce * 64000);
}

bool is_raw(sprites& record) { return Get_Rle(&record) == 0; }
bool is_encoded(sprites& record) { return Get_Rle(&record) != 0; }

void BM_DecodeData(benchmark::State& state) {
  boot_planar();
  sprites original = bench::scene_record();
  Incode_Data(&original);
  std::vector<uint8_t> stream(original.size - 4u);
  pc::far_copy_out(stream.data(), original.image, stream.size());
  Decode_Init(64);  // sized once, as an application does
  time_stretches(
      state, original, stream,
      [](sprites* records) {
        for (int i = 0; i < kDecodesAtOnce; ++i) {
          Decode_Data(&records[i]);
          benchmark::DoNotOptimize(records[i].image);
        }
      },
      is_raw, "a record was left encoded");
  Free(&original);
  Decode_End();
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_DecodeData)->UseManualTime();

// Decode_Spr of the same four records as one range, through a 64-unit buffer
// of its own, timed by hand as Decode_Data is.
void BM_DecodeSpr(benchmark::State& state) {
  boot_planar();
  sprites original = bench::scene_record();
  Incode_Data(&original);
  std::vector<uint8_t> stream(original.size - 4u);
  pc::far_copy_out(stream.data(), original.image, stream.size());
  time_stretches(
      state, original, stream,
      [](sprites* records) {
        Decode_Spr(0, kDecodesAtOnce - 1, records, 64);
        benchmark::DoNotOptimize(records[0].image);
      },
      is_raw, "a record was left encoded");
  Free(&original);
}
BENCHMARK(BM_DecodeSpr)->UseManualTime();

// Incode_Data of four raw 320 x 200 records of the same picture, timed by
// hand as Decode_Data is.
void BM_IncodeData(benchmark::State& state) {
  boot_planar();
  sprites original = bench::scene_record();
  const std::vector<uint8_t> pixels = bench::picture(320, 200);
  Decode_Init(64);
  time_stretches(
      state, original, pixels,
      [](sprites* records) {
        for (int i = 0; i < kDecodesAtOnce; ++i) {
          Incode_Data(&records[i]);
          benchmark::DoNotOptimize(records[i].image);
        }
      },
      is_encoded, "a record was left raw");
  Free(&original);
  Decode_End();
}
BENCHMARK(BM_IncodeData)->UseManualTime();

void BM_DecodeDataBaseline(benchmark::State& state) {
  const std::vector<uint8_t> pixels = bench::picture(320, 200);
  std::vector<uint8_t> out(pixels.size());
  for (auto _ : state) {
    for (int i = 0; i < kDecodesAtOnce; ++i) {
      std::memcpy(out.data(), pixels.data(), pixels.size());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodesAtOnce * 64000);
}
BENCHMARK(BM_DecodeDataBaseline);

void BM_DecodeStream(benchmark::State& state) {
  const std::vector<uint8_t> pixels = bench::picture(320, 200);
  std::vector<uint8_t> stream(pixels.size());
  stream.resize(rle::encode(pixels.data(), pixels.size(), 0, stream.data(), stream.size()));
  const rle::Decoder decoder = state.range(0) == 0 ? rle::Decoder::Portable : rle::best_decoder();
  std::vector<uint8_t> out(pixels.size());
  for (auto _ : state) {
    for (int i = 0; i < kDecodesAtOnce; ++i) {
      if (!rle::decode(stream.data(), stream.size(), out.data(), out.size(), decoder))
        state.SkipWithError("stream cut short");
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  if (out != pixels) state.SkipWithError("decoded pixels differ from the picture");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodesAtOnce * 64000);
  state.SetLabel(decoder == rle::Decoder::Portable ? "portable"
                 : decoder == rle::Decoder::Avx2   ? "avx2"
                                                   : "avx512vbmi");
}
BENCHMARK(BM_DecodeStream)->Arg(0)->Arg(1);

pc::FarPtr<uint8_t> far_sprite() {
  const std::vector<uint8_t> pixels = sprite_pixels();
  const pc::FarPtr<uint8_t> image = pc::far_malloc(kSprite * kSprite);
  pc::far_copy_in(image, pixels.data(), pixels.size());
  return image;
}

void BM_SprCpMode0(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> image = far_sprite();
  uint16_t x = 0;
  for (auto _ : state) {
    pSprCp0_7(image.segment(), image.offset(), kSprite, kSprite, kSprite, _POFF[40], x, _VBPL, 0, COPY_MODE);
    x = (x + 1) & 127;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_SprCpMode0);

void BM_SprCpMode0Baseline(benchmark::State& state) {
  const std::vector<uint8_t> sprite = sprite_pixels();
  std::vector<uint8_t> screen(320 * 200);
  int x = 0;
  for (auto _ : state) {
    for (int row = 0; row < kSprite; ++row) {
      const uint8_t* from = &sprite[row * kSprite];
      uint8_t* to = &screen[(40 + row) * 320 + x];
      for (int column = 0; column < kSprite; ++column)
        if (from[column] != 0) to[column] = from[column];
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    x = (x + 1) & 127;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_SprCpMode0Baseline);

// One draw in each of modes 4 to 7; compare with four draws of BM_SprCpMode0.
void BM_SprCpTurned(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> image = far_sprite();
  uint16_t x = 0;
  for (auto _ : state) {
    for (uint16_t mode = 4; mode < 8; ++mode)
      pSprCp0_7(image.segment(), image.offset(), kSprite, kSprite, kSprite, _POFF[40], x, _VBPL, mode, COPY_MODE);
    x = (x + 1) & 127;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4 * kSprite * kSprite);
}
BENCHMARK(BM_SprCpTurned);

// ---- Zoom, rotation and fill ----

constexpr int kZoomed = 2 * kSprite;

void BM_ZoomSpr2x(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> image = far_sprite();
  uint16_t x = 0;
  for (auto _ : state) {
    pZoomSpr0123(image.segment(), image.offset(), kSprite, kSprite, kSprite, _POFF[40], x, _VBPL, kZoomed, kZoomed,
                 0, COPY_MODE);
    x = (x + 1) & 127;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kZoomed * kZoomed);
}
BENCHMARK(BM_ZoomSpr2x);

// Row by row, as a zoom into a linear buffer is written: the row accumulator
// picks the source row, the column accumulator the source column.
void BM_ZoomSpr2xBaseline(benchmark::State& state) {
  const std::vector<uint8_t> sprite = sprite_pixels();
  std::vector<uint8_t> screen(320 * 200);
  int x = 0;
  for (auto _ : state) {
    const uint8_t* source_row = sprite.data();
    int row_error = 0;
    for (int row = 0; row < kZoomed; ++row) {
      uint8_t* to = &screen[(40 + row) * 320 + x];
      const uint8_t* from = source_row;
      int column_error = 0;
      for (int column = 0; column < kZoomed; ++column) {
        if (*from != 0) to[column] = *from;
        column_error += kSprite;
        if (column_error >= kZoomed) {
          column_error -= kZoomed;
          ++from;
        }
      }
      row_error += kSprite;
      if (row_error >= kZoomed) {
        row_error -= kZoomed;
        source_row += kSprite;
      }
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    x = (x + 1) & 127;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kZoomed * kZoomed);
}
BENCHMARK(BM_ZoomSpr2xBaseline);

constexpr int16_t kTurnAtOwnSize = 390;  // 30 degrees at 32/32

void BM_RotSpr(benchmark::State& state) {
  boot_planar();
  const pc::FarPtr<uint8_t> image = far_sprite();
  int16_t x = 60;
  for (auto _ : state) {
    Rot_Mode(x, 100, image, kSprite, kSprite, kTurnAtOwnSize);
    x = static_cast<int16_t>(60 + ((x - 59) & 127));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_RotSpr);

// The rotation's walk over the box, column by column, with its accumulators
// and early stops, storing into a linear buffer.
void BM_RotSprBaseline(benchmark::State& state) {
  const std::vector<uint8_t> sprite = sprite_pixels();
  std::vector<uint8_t> screen(320 * 200);
  const int angle = kTurnAtOwnSize, scale = angle / 16 + 8, a = angle % 360;
  const int c = SIN_TABLE[90 - a], s = SIN_TABLE[a];  // the first quadrant: both signs +
  const int c64 = c >> 7, s64 = s >> 7;
  int box_width = ((c64 * kSprite) >> 6) + ((s64 * kSprite) >> 6);
  int box_height = ((s64 * kSprite) >> 6) + ((c64 * kSprite) >> 6);
  const int u0 = (kSprite - ((c64 * box_width) >> 6) + ((s64 * box_height) >> 6)) / 2;
  const int v0 = (kSprite - ((s64 * box_width) >> 6) - ((c64 * box_height) >> 6)) / 2;
  box_width = (box_width * scale) >> 5;
  box_height = (box_height * scale) >> 5;
  const int cstep = c / scale * 32, sstep = s / scale * 32;
  int centre = 60;
  for (auto _ : state) {
    const int left = centre - box_width / 2, top = 100 - box_height / 2;
    int uc = u0, vc = v0, column_u = 0, column_v = 0;
    for (int i = 0; i < box_width; ++i) {
      int u = uc, v = vc, row_u = 0, row_v = 0;
      uint8_t* to = &screen[top * 320 + left + i];
      for (int j = 0; j < box_height; ++j, to += 320) {
        if (u >= 0 && u < kSprite && v >= 0 && v < kSprite && sprite[v * kSprite + u] != 0)
          *to = sprite[v * kSprite + u];
        for (row_u += sstep; row_u >= 8192; row_u -= 8192) --u;
        if (u < 0) break;
        for (row_v += cstep; row_v >= 8192; row_v -= 8192) ++v;
        if (v >= kSprite) break;
      }
      for (column_u += cstep; column_u >= 8192; column_u -= 8192) ++uc;
      for (column_v += sstep; column_v >= 8192; column_v -= 8192) ++vc;
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    centre = 60 + ((centre - 59) & 127);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprite * kSprite);
}
BENCHMARK(BM_RotSprBaseline);

void BM_ImgFillPage(benchmark::State& state) {
  boot_planar();
  uint16_t colour = 1;
  for (auto _ : state) {
    pImgFill(_POFF[0], 0, _VBPL, 319, 200, colour);
    colour = (colour + 1) & 0xFF;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 320 * 200);
}
BENCHMARK(BM_ImgFillPage);

void BM_ImgFillPageBaseline(benchmark::State& state) {
  std::vector<uint8_t> screen(320 * 200);
  int colour = 1;
  for (auto _ : state) {
    std::memset(screen.data(), colour, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
    colour = (colour + 1) & 0xFF;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 320 * 200);
}
BENCHMARK(BM_ImgFillPageBaseline);

}  // namespace

BENCHMARK_MAIN();
