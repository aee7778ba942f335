/*
 * Bridges C++ and the page's JavaScript: the EM_JS functions run in the browser, and the functions
 * in pc::host::page wrap them in C++ types. The two that wait suspend the program through Asyncify
 * until the browser calls wakeUp.
 */
#include "host/web/page.h"

#include <emscripten.h>

#include <cstdlib>

// The page's side of each is in unchained_page.js (UnchainedPage).
EM_JS(double, unchained_next_animation_frame, (), {
  return Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function(time) { wakeUp(time); }); });
});
EM_JS(void, unchained_yield, (), {
  return Asyncify.handleSleep(function(wakeUp) { UnchainedPage.soon(wakeUp); });
});
// The page receives a view into the program's memory, not a copy of the pixels.
EM_JS(void, unchained_show_frame, (const uint8_t* rgb, int width, int height), {
  UnchainedPage.showFrame(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
// A PNG in a block of malloc'd memory: its address, its size in *size.
EM_JS(uint8_t*, unchained_encode_png, (const uint8_t* rgb, int width, int height, int* size), {
  var png = UnchainedPage.encodePng(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
  if (!png) return 0;
  var block = _malloc(png.length);
  if (!block) return 0;
  HEAPU8.set(png, block);
  HEAP32[size >> 2] = png.length;
  return block;
});

namespace pc::host::page {

double now_ms() { return emscripten_get_now(); }

double next_animation_frame() { return unchained_next_animation_frame(); }

void yield() { unchained_yield(); }

void show(const Frame& frame) { unchained_show_frame(frame.rgb.data(), Frame::kWidth, Frame::kHeight); }

// The JavaScript side allocates the block and this function frees it once copied. A null block
// means that encoding or allocation failed; png is then left untouched.
bool encode_png(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& png) {
  int size = 0;
  uint8_t* block = unchained_encode_png(rgb, width, height, &size);
  if (!block) return false;
  png.assign(block, block + size);
  std::free(block);
  return true;
}

}  // namespace pc::host::page
