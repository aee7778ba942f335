// A scroller with a split screen and triple buffering, about eight seconds
// long: the map of the demo scrolls from right to left above the score board,
// which sits in the split region at the bottom of the screen, drawn once and
// never scrolled, panned or flipped; Vorlan flies over the map. Every frame
// the whole playfield is drawn from the map's tiles at the pixel it has
// reached, into the third page while one is shown and the next may wait for
// its retrace, so the program never waits for a flip unless it is ahead of
// the display. Cursor keys move Vorlan, F1 to F5 set the speed (0, 1, 2, 4
// and 8 pixels a frame), Esc ends it early. Run it where acad.map and
// vorlan.spr are (build/assets).
#include <cstdio>

#include "display/display.h"
#include "input/input.h"
#include "palette/palette.h"
#include "scroll/scroll.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace {

constexpr int kFrames = 560;             // eight seconds at the display's 70 frames a second
constexpr int16_t kBarRows = 24;         // the score board's band
constexpr int16_t kSplitLine = kScreenRows - kBarRows;
constexpr int16_t kTile = 8;
constexpr int16_t kTileRows = kSplitLine / kTile;  // 22, the rows of tiles the scroller draws too
constexpr uint8_t kBarColour = 0;

// Scan codes (set 1).
constexpr uint8_t kEsc = 0x01, kLeft = 0x4B, kRight = 0x4D, kUp = 0x48, kDown = 0x50;
constexpr uint8_t kF1 = 0x3B;
constexpr int16_t kSpeeds[] = {0, 1, 2, 4, 8};

// The playfield of the drawing page, map pixel column `left` at the screen's
// left edge: every tile of the 22 rows of the map's columns in view, each
// clipped to the page's window.
void draw_playfield(const Scroll& map, uint32_t left) {
  COPY_MODE = 1;
  const uint32_t first_column = left / kTile;
  const int16_t fine = static_cast<int16_t>(left % kTile);
  for (int16_t k = 0; k * kTile - fine < 320; ++k) {
    const uint32_t column = (first_column + static_cast<uint32_t>(k)) % map.MapX;
    const int16_t x = static_cast<int16_t>(k * kTile - fine);
    for (int16_t row = 0; row < kTileRows; ++row) {
      const uint32_t cell = (column * map.MapY + static_cast<uint32_t>(row)) * 2;
      const uint8_t tile = map.MapDataBuf[static_cast<int32_t>(cell)];
      Spr_Mode(x, static_cast<int16_t>(row * kTile), map.TileDataBuf + tile * mapfile::kTileBytes, kTile, kTile, 0);
    }
  }
}

// The status bar, drawn once into the split region.
void draw_status_bar() {
  Use_Region(Split_Region());
  CBar(0, 0, 319, kBarRows - 1, kBarColour);
  COPY_MODE = 0;
  Score board{};
  board.ViewScoreBoard(0, 0);
}

int16_t clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

int main() {
  Scroll map;
  map.MemoryInit("acad.map");  // its report on the text screen; ends the program if the map cannot be used
  Vga_Plane();
  Set_Palette();
  Multi_Key();
  Load_Spr(0, 11, "vorlan.spr", VorlanSprite);
  Decode_Spr(0, 11, VorlanSprite, 10);

  Split_Screen(kSplitLine);
  draw_status_bar();
  Use_Region(Page_Region(0));  // the pages' clip window: the rows above the bar
  if (Triple_Init() != 1) {
    Restore_Key();
    Text_Mode();
    std::printf("split_demo: three pages do not fit the screen\n");
    return 1;
  }

  uint32_t left = 0;
  int16_t speed = kSpeeds[2];
  int16_t x = 40, y = 60;
  int frames = 0;
  for (; frames < kFrames && !_key[kEsc]; ++frames) {
    for (int f = 0; f < 5; ++f)
      if (_key[kF1 + f]) speed = kSpeeds[f];
    if (_key[kLeft]) x = static_cast<int16_t>(x - 2);
    if (_key[kRight]) x = static_cast<int16_t>(x + 2);
    if (_key[kUp]) y = static_cast<int16_t>(y - 2);
    if (_key[kDown]) y = static_cast<int16_t>(y + 2);
    // Vorlan bobs up and down as it flies, within the playfield.
    const int16_t bob = static_cast<int16_t>((frames / 4) % 16 < 8 ? (frames / 4) % 8 : 8 - (frames / 4) % 8);
    x = clamp(x, 0, 300);
    y = clamp(y, 0, static_cast<int16_t>(kSplitLine - 40));

    draw_playfield(map, left);
    COPY_MODE = 0;
    CPut_Spr(x, static_cast<int16_t>(y + bob), &VorlanSprite[1], 0);
    Triple_Flip();
    left += static_cast<uint32_t>(speed);
  }

  Restore_Key();
  Free_Spr(0, 11, VorlanSprite);
  map.MemoryFree();
  Text_Mode();
  std::printf("split_demo: %d frames\n", frames);
  return 0;
}
