// The demonstration program: start-up, the frame loop and shutdown in the
// order the engine's parts expect them.
#include "demo/master.h"

#include <cstdio>

#include "display/display.h"
#include "input/input.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace {

// Indices into the key state table; the values are PC keyboard scan codes.
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kF8 = 0x42;
constexpr uint8_t kF9 = 0x43;

constexpr uint16_t kFirstSprite = 0;
constexpr uint16_t kLastSprite = 11;
constexpr int8_t kDecodeUnits = 10;
constexpr uint16_t kBlockSprite = 0;
constexpr uint16_t kMovingSprite = 1;
// The block: sprite 0 every 42 pixels, 15 columns by 2 rows in the tile strip.
constexpr int16_t kBlockStep = 42;
// Both limits are exclusive: the last column starts at 588, and the rows start at 200 and 242,
// since 284 is past 280.
constexpr int16_t kBlockRight = 600;
constexpr int16_t kBlockTop = 200;
constexpr int16_t kBlockBottom = 280;
constexpr int kMovingSpriteDraws = 10;

}  // namespace

// Opposite keys held together are both applied, each with its own clamp. At speed 1 they cancel in
// mid-range, but at x = 0 Left clamps to 0 and Right then moves to 1.
void Demo_Keys(DemoState& state, const int8_t* keys) {
  if (keys[kLeft]) {
    state.x = static_cast<int16_t>(state.x - state.VorlanSpeed);
    if (state.x <= 0) state.x = 0;
    state.mode = 0;
  }
  if (keys[kRight]) {
    state.x = static_cast<int16_t>(state.x + state.VorlanSpeed);
    if (state.x >= 300) state.x = 300;
    state.mode = 0;
  }
  if (keys[kUp]) {
    state.y = static_cast<int16_t>(state.y - state.VorlanSpeed);
    if (state.y <= 24) state.y = 24;
  }
  if (keys[kDown]) {
    state.y = static_cast<int16_t>(state.y + state.VorlanSpeed);
    if (state.y >= 180) state.y = 180;
  }
  // Speeds are tenths of a pixel, so 5 is half a pixel a frame and 80 is eight; the field is an
  // int8_t, which limits a new setting to 127.
  if (keys[kF1]) state.ScrollSpeed = 0;
  if (keys[kF2]) state.ScrollSpeed = 5;
  if (keys[kF3]) state.ScrollSpeed = 10;
  if (keys[kF4]) state.ScrollSpeed = 40;
  if (keys[kF5]) state.ScrollSpeed = 80;
  // The moves above have already used the old step, so a new one counts from the next call.
  if (keys[kF6]) state.VorlanSpeed = 1;
  if (keys[kF7]) state.VorlanSpeed = 2;
  if (keys[kF8]) state.VorlanSpeed = 3;
  if (keys[kF9]) state.VorlanSpeed = 4;
}

// [guide:scroll-start]
void Demo_Start(Scroll& scroll, DemoState& state) {
  state = DemoState{};
  COPY_MODE = 0;
  // Must come before Vga_Plane, because the map's report is printed in text mode.
  scroll.MemoryInit("acad.map");
  Vga_Plane();
  Multi_Key();
  Load_Spr(kFirstSprite, kLastSprite, "vorlan.spr", VorlanSprite);
  Decode_Spr(kFirstSprite, kLastSprite, VorlanSprite, kDecodeUnits);
  scroll.ScreenInit();
  // Drawing and display both start on page 0: _POFF takes the pointer to its offset, setStAdd the
  // offset itself.
  _POFF = _PPOFF[0];
  setStAdd(*_PPOFF[0]);
  COPY_MODE = 0;
  for (int16_t i = 0; i < kBlockRight; i = static_cast<int16_t>(i + kBlockStep))
    for (int16_t j = kBlockTop; j < kBlockBottom; j = static_cast<int16_t>(j + kBlockStep))
      Put_Spr(i, j, &VorlanSprite[kBlockSprite], static_cast<uint8_t>(state.mode));
}
// [/guide:scroll-start]

// [guide:scroll-frame]
void Demo_Frame(Scroll& scroll, DemoState& state) {
  // Keys come first so that a move shows in the frame drawn now.
  Demo_Keys(state, _key);
  COPY_MODE = 0;
  // Adding VirX and VirY turns the screen position into a virtual screen one. All ten draws land
  // on the same spot, so they add drawing load, not movement.
  for (int draw = 0; draw < kMovingSpriteDraws; ++draw)
    Put_Spr(static_cast<int16_t>(state.x + state.VirX), static_cast<int16_t>(state.y + state.VirY),
            &VorlanSprite[kMovingSprite], static_cast<uint8_t>(state.mode));
  // Runs after the sprite is drawn, since it flips the page; the VirX and VirY it leaves place the
  // next frame's sprite.
  scroll.LeftFromRight(state.ScrollSpeed, state.VirX, state.VirY);
}
// [/guide:scroll-frame]

uint32_t Demo_Loop(Scroll& scroll, DemoState& state) {
  uint32_t frames = 0;
  // Relies on the handler installed by Demo_Start to update _key; if Esc is already down, no frame
  // runs and 0 is returned.
  while (_key[kEsc] == 0) {
    Demo_Frame(scroll, state);
    ++frames;
  }
  return frames;
}

void Demo_End(Scroll& scroll) {
  // The vector must not outlive the program, or the next key press would jump into released
  // memory.
  Restore_Key();
  Free_Spr(kFirstSprite, kLastSprite, VorlanSprite);
  scroll.MemoryFree();
  Text_Mode();
  // Read after the sprites and map are freed, so the figure includes their memory.
  std::printf("Thank You!:%lu", static_cast<unsigned long>(pc::far_core_left()));
  std::fflush(stdout);
}

int Demo_Main() {
  Scroll scroll;
  DemoState state;
  Demo_Start(scroll, state);
  Demo_Loop(scroll, state);
  Demo_End(scroll);
  return 0;
}
