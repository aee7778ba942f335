// A small program for the front-end tests, written as a DOS program would be:
// mode 13h, pixels stored at A000, the retrace waited for at port 3DA, keys
// from the BIOS. It prints the key words it receives to standard output.
//
//   host_probe still     a fixed picture; each key is printed and drawn;
//                        Esc ends it, otherwise it runs until stopped
//   host_probe animate   a moving bar for 3 seconds of PC time, arrow keys
//                        move a block; Esc ends it early
//   host_probe forever   waits for the retrace and never ends
//   host_probe poll      mode 13h, then asks the BIOS for a key (int 16h,
//                        AH = 1) again and again, with no wait of its own;
//                        prints the key that comes and ends
//   host_probe spin      mode 13h, then spins without ever calling into the
//                        machine
//   host_probe vector    mode 13h, prints a line, stores over the timer's
//                        interrupt vector (08h), then waits for retraces: the
//                        next tick goes through the spoiled vector
//   host_probe halt      prints a line, cli, hlt: a PC that stops for good
//   host_probe free      prints a line, frees a far block twice

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"

namespace {

constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void set_mode(uint8_t mode) {
  pc::Regs regs;
  regs.ax = mode;
  pc::int86(0x10, regs);
}

void wait_for_retrace() {
  while (pc::in_byte(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(pc::in_byte(kInputStatus1) & kVerticalRetrace)) {
  }
}

// The BIOS key word of the next key, or 0 when none is waiting.
uint16_t next_key() {
  pc::Regs regs;
  regs.ax = 0x0100;
  pc::int86(0x16, regs);
  if (regs.zero) return 0;
  regs.ax = 0x0000;
  pc::int86(0x16, regs);
  return regs.ax;
}

void pixel(int x, int y, uint8_t colour) {
  if (x < 0 || x >= 320 || y < 0 || y >= 200) return;
  pc::poke_byte(kVideoSegment, static_cast<uint16_t>(y * 320 + x), colour);
}

void box(int x, int y, int w, int h, uint8_t colour) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) pixel(x + i, y + j, colour);
}

// Text in the ROM's 8 x 8 font, found through interrupt vector 43h.
void text(int x, int y, const char* s, uint8_t colour) {
  const pc::FarAddr font = pc::get_vect(0x43).addr();
  for (; *s; ++s, x += 8)
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = pc::load8(font.advanced(static_cast<uint8_t>(*s) * 8 + row));
      for (int col = 0; col < 8; ++col)
        if (bits & (0x80 >> col)) pixel(x + col, y + row, colour);
    }
}

// Every colour of the default palette, and shapes that show any error of
// scale or position: single-pixel lines at the edges and a checkerboard.
void still_picture() {
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) pixel(32 + x, 8 + y, static_cast<uint8_t>((y / 8) * 16 + x / 16));
  for (int x = 0; x < 320; ++x) {
    pixel(x, 0, 15);
    pixel(x, 199, 14);
  }
  for (int y = 0; y < 200; ++y) {
    pixel(0, y, 12);
    pixel(319, y, 10);
  }
  for (int y = 140; y < 196; ++y)
    for (int x = 4; x < 60; ++x) pixel(x, y, ((x + y) & 1) ? 15 : 1);
  text(72, 144, "Unchained 0123456789", 15);
  text(72, 156, "The quick brown fox", 11);
  text(72, 168, "jumps over the lazy dog.", 13);
}

int run_still() {
  set_mode(0x13);
  still_picture();
  int keys = 0;
  for (;;) {
    wait_for_retrace();
    while (uint16_t key = next_key()) {
      std::printf("key %04x\n", key);
      std::fflush(stdout);
      if ((key >> 8) == 0x01) {
        set_mode(0x03);
        return 0;
      }
      box(64 + (keys % 32) * 8, 184, 6, 6, static_cast<uint8_t>(32 + keys % 200));
      ++keys;
    }
  }
}

int run_animate() {
  set_mode(0x13);
  int block_x = 150, block_y = 90;
  for (int frame = 0; frame < 210; ++frame) {
    wait_for_retrace();
    while (uint16_t key = next_key()) {
      std::printf("key %04x\n", key);
      switch (key >> 8) {
        case 0x01: set_mode(0x03); return 0;
        case 0x4B: block_x -= 4; break;
        case 0x4D: block_x += 4; break;
        case 0x48: block_y -= 4; break;
        case 0x50: block_y += 4; break;
        default: box(frame % 320, 20, 2, 2, static_cast<uint8_t>(key)); break;
      }
    }
    box(0, 40, 320, 4, 0);
    box(frame % 320, 40, 8, 4, static_cast<uint8_t>(frame));
    box(block_x, block_y, 12, 12, 4);
  }
  set_mode(0x03);
  return 0;
}

int run_forever() {
  set_mode(0x13);
  box(100, 80, 120, 40, 2);
  for (;;) wait_for_retrace();
}

int run_poll() {
  set_mode(0x13);
  box(100, 80, 120, 40, 4);
  pc::Regs regs;
  do {
    regs.ax = 0x0100;
    pc::int86(0x16, regs);
  } while (regs.zero);
  regs.ax = 0x0000;
  pc::int86(0x16, regs);
  std::printf("key %04x\n", regs.ax);
  set_mode(0x03);
  return 0;
}

int run_spin() {
  set_mode(0x13);
  volatile uint32_t turns = 0;  // the spin must not be optimised away
  for (;;) turns = turns + 1;
}

// Each ends at a fault of the machine, after a line on standard output that
// must still come out.
int run_vector() {
  set_mode(0x13);
  box(100, 80, 120, 40, 6);
  std::printf("vector\n");
  for (uint16_t offset = 0x20; offset < 0x24; ++offset) pc::poke_byte(0x0000, offset, 0x05);
  for (;;) wait_for_retrace();
}

int run_halt() {
  std::printf("halt\n");
  pc::disable();
  pc::halt();
  return 0;
}

int run_free() {
  std::printf("free\n");
  const pc::FarPtr<uint8_t> block = pc::far_malloc(16);
  pc::far_free(block);
  pc::far_free(block);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "animate";
  if (std::strcmp(mode, "still") == 0) return run_still();
  if (std::strcmp(mode, "animate") == 0) return run_animate();
  if (std::strcmp(mode, "forever") == 0) return run_forever();
  if (std::strcmp(mode, "poll") == 0) return run_poll();
  if (std::strcmp(mode, "spin") == 0) return run_spin();
  if (std::strcmp(mode, "vector") == 0) return run_vector();
  if (std::strcmp(mode, "halt") == 0) return run_halt();
  if (std::strcmp(mode, "free") == 0) return run_free();
  std::fprintf(stderr, "usage: host_probe still|animate|forever|poll|spin|vector|halt|free\n");
  return 1;
}
