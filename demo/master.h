#pragma once
// The demonstration program (MASTER): the map "acad.map" reported in text
// mode, the planar mode with the keyboard handler, the sprites of
// "vorlan.spr", a block of sprites in the tile strip, then a frame loop in
// which one sprite moves with the cursor keys while the map scrolls from
// right to left under the score board, until Esc is held. Its pieces are
// functions so that tests can drive the frame loop; main strings them together.

#include <cstdint>

#include "scroll/scroll.h"

// The locals of the demo's main, with their starting values.
struct DemoState {
  int16_t x = 120;           // screen x of the moving sprite
  int16_t y = 60;            // screen y of the moving sprite
  int16_t VirX = 0;          // display x handed back by the scroller
  int16_t VirY = 0;          // display row handed to the scroller and back
  int16_t VorlanSpeed = 1;   // sprite step per frame and held cursor key
  int8_t ScrollSpeed = 10;   // scroll speed in tenths of a pixel per frame
  int16_t mode = 0;          // drawing transform of the moving sprite
};

// The key bindings, tested in their order against a 128-entry table of key
// states (normally _key): a later test wins over an earlier one.
void Demo_Keys(DemoState& state, const int8_t* keys);
// Start-up after the scroller's construction: the map, the planar mode, the
// keyboard handler, the sprites, the virtual screen, page 0 shown, and the
// block of sprites drawn into the tile strip.
void Demo_Start(Scroll& scroll, DemoState& state);
// One frame: the keys, the moving sprite drawn ten times, and the scroller's
// frame, whose page flip waits for the retrace.
void Demo_Frame(Scroll& scroll, DemoState& state);
// Frames until Esc is held, tested before each frame. Returns the frames run.
uint32_t Demo_Loop(Scroll& scroll, DemoState& state);
// Keyboard vector back, sprites and map released, text mode, and the closing
// line on standard output.
void Demo_End(Scroll& scroll);
// The whole program.
int Demo_Main();
