#pragma once
// What the browser front end asks of the page it runs in (unchained_page.js
// and the browser's own interfaces). The two waits hand the browser its turn:
// the program's stack is put aside (Asyncify) and taken up again where it
// stopped, so a program that loops and polls, as a DOS program does, runs in a
// page without being rewritten as callbacks.

#include <cstdint>
#include <vector>

#include "platform/vga/frame.h"

namespace pc::host::page {

// The browser's monotonic clock (performance.now()), in milliseconds.
double now_ms();
// Waits for the browser's next animation frame; the time it was given.
double next_animation_frame();
// Lets the browser run what waits (events, drawing) and comes back at once.
void yield();
// Puts the frame on the page's canvas.
void show(const Frame& frame);
// A picture of width x height 8-bit RGB pixels as PNG, encoded by the page.
bool encode_png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& png);

}  // namespace pc::host::page
