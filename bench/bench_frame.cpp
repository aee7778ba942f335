// One frame of the demo (as BM_DemoFrame in bench_demo: the keys, the moving
// sprite drawn ten times, the scroller's frame without its wait for the
// retrace, and the scan-out to RGB), timed the same way natively and in a
// browser page, so that the two can be set side by side in one run
// (tests/web/bench_frame.py, `./run-web --bench`). Google Benchmark has no
// WebAssembly build here, so both sides time rounds of frames with the
// steady clock (performance.now() in the page) and report the median round.
//
//   bench_frame [DIR]   DIR: where acad.map and vorlan.spr are (natively the
//                       build's assets; in the page, packed at /)
// Prints "frame_ns=<median nanoseconds a frame>" as its last line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/demo_frame.h"

namespace {

constexpr int kWarmUpFrames = 300;
constexpr int kRounds = 21;
constexpr int kFramesARound = 300;

}  // namespace

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
  const char* dir = argc > 1 ? argv[1] : "/";
#else
  const char* dir = argc > 1 ? argv[1] : UNCHAINED_ASSET_DIR;
#endif
  using Clock = std::chrono::steady_clock;
  std::vector<double> ns_a_frame;
  {
    demo_frame::StartedDemo demo(dir);
    pc::Machine& machine = pc::machine();
    auto frame = std::make_unique<pc::Frame>();
    auto one_frame = [&] {
      Demo_Frame(demo.scroll, demo.state);
      machine.vga().compose_frame(machine.now(), *frame);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) one_frame();
    for (int round = 0; round < kRounds; ++round) {
      const auto start = Clock::now();
      for (int i = 0; i < kFramesARound; ++i) one_frame();
      const std::chrono::duration<double, std::nano> took = Clock::now() - start;
      ns_a_frame.push_back(took.count() / kFramesARound);
    }
    if (frame->rgb[0] == 1 && frame->rgb[1] == 2) std::printf(" ");  // the frames are used
  }
  std::sort(ns_a_frame.begin(), ns_a_frame.end());
  std::printf("bench_frame: %d rounds of %d frames: median %.0f ns a frame, fastest round %.0f ns\n", kRounds,
              kFramesARound, ns_a_frame[kRounds / 2], ns_a_frame.front());
  std::printf("frame_ns=%.0f\n", ns_a_frame[kRounds / 2]);
  return 0;
}
