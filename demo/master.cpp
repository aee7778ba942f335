// The demonstration program: a marker moved with the cursor keys over a
// banded playfield, with the scroll speed and the marker's step shown in the
// band at the top, one frame per displayed frame, until Esc is held.
#include "demo/master.h"

#include <cstdio>

#include "display/display.h"
#include "input/input.h"

namespace {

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

// The moving marker stands where the sprite will: x 0..300, y 24..180.
constexpr int16_t kMarkerSize = 20;
constexpr uint8_t kMarkerColour = 14;

// The band at the top, where the score board goes.
constexpr int16_t kBoardRows = 24;
constexpr uint8_t kBoardColour = 8;
constexpr uint8_t kScrollGaugeColour = 12;
constexpr uint8_t kStepLitColour = 10;
constexpr uint8_t kStepUnlitColour = 0;
constexpr int16_t kGaugeLeft = 8;
constexpr int16_t kGaugeTop = 8;
constexpr int16_t kGaugeRows = 8;
constexpr int16_t kStepLeft = 240;
constexpr int16_t kStepSlotWidth = 16;

constexpr int16_t kBandRows = 22;

uint8_t playfield_colour(int16_t row) {
  static constexpr uint8_t kBands[] = {1, 9, 3, 11, 2, 10, 5, 13};
  if (row < kBoardRows) return kBoardColour;
  return kBands[((row - kBoardRows) / kBandRows) % 8];
}

// Fills pixels x1..x2 of rows y..y + rows - 1 of the current page: partial
// bytes at the ends through the map mask, whole bytes in between.
void fill_box(int16_t x1, int16_t y, int16_t x2, int16_t rows, uint8_t colour) {
  uint16_t left = static_cast<uint16_t>(x1 >> 2);
  uint16_t right = static_cast<uint16_t>(x2 >> 2);
  uint8_t left_mask = static_cast<uint8_t>((0x0F << (x1 & 3)) & 0x0F);
  uint8_t right_mask = static_cast<uint8_t>(0x0F >> (3 - (x2 & 3)));
  auto fill_columns = [&](uint8_t mask, uint16_t first, uint16_t count) {
    setMapMask(mask);
    for (int16_t r = y; r < y + rows; ++r)
      imgHFill(_VRAMSEG, static_cast<uint16_t>(_POFF[r] + first), count, colour);
  };
  if (left == right) {
    fill_columns(static_cast<uint8_t>(left_mask & right_mask), left, 1);
  } else {
    fill_columns(left_mask, left, 1);
    fill_columns(right_mask, right, 1);
    if (right - left > 1) fill_columns(0x0F, static_cast<uint16_t>(left + 1), static_cast<uint16_t>(right - left - 1));
  }
  setMapMask(15);
}

void draw_playfield_rows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  for (int16_t r = y1; r <= y2; ++r) fill_box(x1, r, x2, 1, playfield_colour(r));
}

void draw_board(const DemoState& state) {
  fill_box(0, 0, 319, kBoardRows, kBoardColour);
  // Scroll speed: two pixels a tenth, 160 pixels at the top speed.
  if (state.ScrollSpeed > 0)
    fill_box(kGaugeLeft, kGaugeTop, static_cast<int16_t>(kGaugeLeft + state.ScrollSpeed * 2 - 1), kGaugeRows,
             kScrollGaugeColour);
  // Marker step: one lit slot per pixel of step, four slots.
  for (int16_t slot = 0; slot < 4; ++slot) {
    int16_t x1 = static_cast<int16_t>(kStepLeft + slot * kStepSlotWidth);
    uint8_t colour = slot < state.VorlanSpeed ? kStepLitColour : kStepUnlitColour;
    fill_box(x1, kGaugeTop, static_cast<int16_t>(x1 + kStepSlotWidth - 4), kGaugeRows, colour);
  }
}

// Where the marker was drawn last, so that the playfield under it comes back.
struct MarkerTrack {
  bool drawn = false;
  int16_t x = 0;
  int16_t y = 0;
};
MarkerTrack g_marker;

void draw_marker(int16_t x, int16_t y) {
  if (g_marker.drawn)
    draw_playfield_rows(g_marker.x, g_marker.y, static_cast<int16_t>(g_marker.x + kMarkerSize - 1),
                        static_cast<int16_t>(g_marker.y + kMarkerSize - 1));
  fill_box(x, y, static_cast<int16_t>(x + kMarkerSize - 1), kMarkerSize, kMarkerColour);
  g_marker = MarkerTrack{true, x, y};
}

}  // namespace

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
  if (keys[kF1]) state.ScrollSpeed = 0;
  if (keys[kF2]) state.ScrollSpeed = 5;
  if (keys[kF3]) state.ScrollSpeed = 10;
  if (keys[kF4]) state.ScrollSpeed = 40;
  if (keys[kF5]) state.ScrollSpeed = 80;
  if (keys[kF6]) state.VorlanSpeed = 1;
  if (keys[kF7]) state.VorlanSpeed = 2;
  if (keys[kF8]) state.VorlanSpeed = 3;
  if (keys[kF9]) state.VorlanSpeed = 4;
}

void Demo_Start(DemoState& state) {
  state = DemoState{};
  Vga_Plane();
  Multi_Key();
  _POFF = _PPOFF[0];
  setStAdd(*_PPOFF[0]);
  draw_playfield_rows(0, kBoardRows, 319, 199);
  g_marker = MarkerTrack{};
}

void Demo_Frame(DemoState& state) {
  Demo_Keys(state, _key);
  draw_marker(static_cast<int16_t>(state.x + state.VirX), static_cast<int16_t>(state.y + state.VirY));
  draw_board(state);
  // Until the playfield scrolls, page 0 stays on show; the flip's wait for the
  // retrace is what paces the loop.
  setStAdd(*_PPOFF[0]);
}

uint32_t Demo_Loop(DemoState& state) {
  uint32_t frames = 0;
  while (_key[kEsc] == 0) {
    Demo_Frame(state);
    ++frames;
  }
  return frames;
}

void Demo_End() {
  Restore_Key();
  Text_Mode();
  std::printf("Thank You!:%lu", static_cast<unsigned long>(pc::far_core_left()));
  std::fflush(stdout);
}

int Demo_Main() {
  DemoState state;
  Demo_Start(state);
  Demo_Loop(state);
  Demo_End();
  return 0;
}
