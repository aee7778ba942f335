#pragma once
// The demonstration program (MASTER): start-up, the frame loop and shutdown,
// in pieces that the program's main strings together.

#include <cstdint>

// The locals of the demo's main, with their starting values.
struct DemoState {
  int16_t x = 120;           // screen x of the moving sprite
  int16_t y = 60;            // screen y of the moving sprite
  int16_t VirX = 0;          // display x of the half on show
  int16_t VirY = 0;          // display row of the half on show
  int16_t VorlanSpeed = 1;   // sprite step per frame and held cursor key
  int8_t ScrollSpeed = 10;   // scroll speed in tenths of a pixel per frame
  int16_t mode = 0;          // drawing transform of the moving sprite
};

// The key bindings, tested in their order against a 128-entry table of key
// states (normally _key): a later test wins over an earlier one.
void Demo_Keys(DemoState& state, const int8_t* keys);
// Planar mode, keyboard handler, page 0 current and shown, the backdrop drawn.
void Demo_Start(DemoState& state);
// One frame: the keys, the drawing, and the flip that waits for the retrace.
void Demo_Frame(DemoState& state);
// Frames until Esc is held, tested before each frame. Returns the frames run.
uint32_t Demo_Loop(DemoState& state);
// Keyboard vector back, text mode, and the closing line on standard output.
void Demo_End();
// The whole program.
int Demo_Main();
