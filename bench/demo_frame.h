#pragma once
// The demo started for timing its frames: on a fresh machine with the
// capture front end, its files read from a directory, the score board drawn
// once on cleared rows so that its pixels can be taken, and Input Status 1
// answering "retrace" at once, so that a frame is timed without its wait for
// the retrace. Shared by bench_demo and bench_frame, which times the same
// frame natively and in a browser page.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "demo/master.h"
#include "display/display.h"
#include "host/capture_front_end.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "platform/vga/frame.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace demo_frame {

constexpr int kVirtualWidth = 656;
constexpr int kVirtualHeight = 390;
constexpr int kPlaneLine = kVirtualWidth / 4;
constexpr int kBoardRows = 24;

// The demo's files, where mkassets drew them.
inline void enter_asset_directory(const char* dir) {
  if (chdir(dir) != 0) {
    std::fprintf(stderr, "benchmark: no demo data files in %s\n", dir);
    std::exit(1);
  }
}

// The map report and the closing line the demo prints would land in the
// benchmark's table: they go to /dev/null.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    if (std::FILE* null = std::fopen("/dev/null", "w")) {
      dup2(fileno(null), STDOUT_FILENO);
      std::fclose(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

// Input Status 1 answering "display" and "vertical retrace" in turn, so that
// a wait for the start of a retrace ends at its second read. Every read still
// reaches the VGA, which resets the attribute flip-flop and counts its time.
struct RetraceAtOnce {
  pc::PortBus::Handlers vga;
  bool retrace = false;
  static uint8_t read(void* self, uint16_t port) {
    auto& me = *static_cast<RetraceAtOnce*>(self);
    me.vga.in(me.vga.device, port);
    me.retrace = !me.retrace;
    return me.retrace ? 0x09 : 0x00;
  }
  static void write(void* self, uint16_t port, uint8_t value) {
    auto& me = *static_cast<RetraceAtOnce*>(self);
    me.vga.out(me.vga.device, port, value);
  }
};

// The emulated virtual screen as a linear 8-bit picture.
inline std::vector<uint8_t> virtual_screen(const pc::Vga& vga) {
  std::vector<uint8_t> pixels(kVirtualWidth * kVirtualHeight);
  for (int y = 0; y < kVirtualHeight; ++y)
    for (int x = 0; x < kVirtualWidth; ++x)
      pixels[y * kVirtualWidth + x] = vga.plane_byte(x & 3, static_cast<uint16_t>(y * kPlaneLine + x / 4));
  return pixels;
}

// The demo started on a fresh machine, and the board drawn once on cleared
// rows so that its pixels can be taken for the baseline.
struct StartedDemo {
  Scroll scroll;
  DemoState state;
  std::vector<uint8_t> board;  // kBoardRows x 320, 0 where the board leaves the page
  RetraceAtOnce status;

  explicit StartedDemo(const char* asset_dir) {
    pc::reboot(std::make_unique<pc::host::CaptureFrontEnd>(0));
    enter_asset_directory(asset_dir);
    {
      QuietStdout quiet;
      Demo_Start(scroll, state);
    }
    pc::Vga& vga = pc::machine().vga();
    for (int y = 0; y < kBoardRows; ++y)
      for (int x = 0; x < 320; ++x) vga.set_plane_byte(x & 3, static_cast<uint16_t>(y * kPlaneLine + x / 4), 0);
    const Score score;
    score.ViewScoreBoard(0, 0);
    board.resize(kBoardRows * 320);
    for (int y = 0; y < kBoardRows; ++y)
      for (int x = 0; x < 320; ++x)
        board[y * 320 + x] = vga.plane_byte(x & 3, static_cast<uint16_t>(y * kPlaneLine + x / 4));
    pc::PortBus& ports = pc::machine().ports();
    status.vga = ports.handlers(vga::kInputStatus1);
    ports.claim(vga::kInputStatus1, &status, &RetraceAtOnce::read, &RetraceAtOnce::write);
  }
  ~StartedDemo() {
    pc::machine().ports().claim(vga::kInputStatus1, status.vga.device, status.vga.in, status.vga.out);
    QuietStdout quiet;  // the closing line
    Demo_End(scroll);
  }
};

}  // namespace demo_frame
