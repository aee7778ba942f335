// The sprite family at work, about eight seconds long: across the top the
// eight orientations of one sprite side by side; below on the left the
// sprite zooming from a dot to more than its panel (clipped to the panel),
// on the right a full turn; along the bottom a pattern of pixels and bars
// combined with XOR, OR and AND through LogicFlag. Every frame is drawn on
// the hidden page and shown at the next vertical retrace. Ends by itself.
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "palette/palette.h"
#include "sprite/sprite.h"

namespace {

constexpr int kSide = 24;  // the sprite is kSide x kSide
constexpr int kFrames = 560;

// Palette entries.
constexpr uint8_t kBackdrop = 1;
constexpr uint8_t kPanel = 2;
constexpr uint8_t kCellShade = 3;
constexpr uint8_t kEye = 4;
constexpr uint8_t kWhite = 255;
constexpr uint8_t kRampFirst = 64;  // 64..223: a colour wheel
constexpr int kRampEntries = 160;

struct Panel {
  int16_t left, top, right, bottom;
  int16_t centre_x() const { return static_cast<int16_t>((left + right) / 2); }
  int16_t centre_y() const { return static_cast<int16_t>((top + bottom) / 2); }
};
constexpr Panel kScreen{0, 0, 319, 199};
constexpr Panel kZoomPanel{8, 44, 155, 139};
constexpr Panel kTurnPanel{164, 44, 311, 139};
constexpr Panel kLogicPanel{8, 146, 311, 193};

void set_entry(int entry, int r, int g, int b) {
  Main_Pal[3 * entry] = static_cast<uint8_t>(r);
  Main_Pal[3 * entry + 1] = static_cast<uint8_t>(g);
  Main_Pal[3 * entry + 2] = static_cast<uint8_t>(b);
}

void build_palette() {
  for (int i = 0; i < vga::kPaletteBytes; ++i) Main_Pal[i] = 0;
  set_entry(kBackdrop, 4, 6, 14);
  set_entry(kPanel, 8, 10, 22);
  set_entry(kCellShade, 12, 14, 28);
  set_entry(kEye, 10, 20, 63);
  // Greys below and above the wheel, so that every colour a logical function
  // makes of the wheel and the panels shows.
  for (int e = 5; e < kRampFirst; ++e) set_entry(e, e - 4, e - 4, e - 2);
  for (int e = kRampFirst + kRampEntries; e < 255; ++e) {
    const int level = 40 + (e - kRampFirst - kRampEntries) * 23 / 31;
    set_entry(e, level, level, level);
  }
  for (int e = 0; e < kRampEntries; ++e) {
    const int sextant = e * 6 / kRampEntries, rise = (e * 6 % kRampEntries) * 63 / kRampEntries, fall = 63 - rise;
    const int rgb[6][3] = {{63, rise, 0}, {fall, 63, 0}, {0, 63, rise}, {0, fall, 63}, {rise, 0, 63}, {63, 0, fall}};
    set_entry(kRampFirst + e, rgb[sextant][0], rgb[sextant][1], rgb[sextant][2]);
  }
  set_entry(kWhite, 63, 63, 63);
}

// An arrow pointing right, red at the top fading to yellow at the bottom, with
// a blue eye near its top-left corner: no two orientations look alike.
sprites make_arrow() {
  uint8_t pixels[kSide * kSide] = {};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool shaft = x < 14 && y >= 8 && y < 16;
      const int half = (kSide - 1 - x) * 12 / 11;  // the head narrows to its tip on the right
      const bool head = x >= 12 && std::abs(2 * y - (kSide - 1)) <= 2 * half + 1;
      if (shaft || head) pixels[y * kSide + x] = static_cast<uint8_t>(kRampFirst + y * 26 / kSide);
    }
  for (int y = 9; y < 12; ++y)
    for (int x = 2; x < 5; ++x) pixels[y * kSide + x] = kEye;
  sprites arrow;
  arrow.x = kSide;
  arrow.y = kSide;
  arrow.size = kSide * kSide + 4;
  arrow.image = pc::far_malloc(kSide * kSide);
  pc::far_copy_in(arrow.image, pixels, sizeof pixels);
  return arrow;
}

void set_window(const Panel& p) { _XL = p.left, _YL = p.top, _XR = p.right, _YR = p.bottom; }

void draw_panel(const Panel& p) {
  set_window(kScreen);
  CBar(p.left, p.top, p.right, p.bottom, kPanel);
}

void draw_orientations(const sprites& arrow) {
  for (uint8_t mode = 0; mode < 8; ++mode) {
    const auto x = static_cast<int16_t>(14 + mode * 38);
    CBar(static_cast<int16_t>(x - 3), 5, static_cast<int16_t>(x + kSide + 2), 5 + kSide + 5, kCellShade);
    Put_Spr(x, 8, &arrow, mode);
  }
}

// From 1/8 of its size to five times it, then mirrored back down to twice,
// clipped to the panel.
void draw_zoom(const sprites& arrow, int frame) {
  draw_panel(kZoomPanel);
  const int half = kFrames / 2;
  const int factor = frame < half ? 4 + frame * 156 / half : 160 - (frame - half) * 96 / (kFrames - half);
  set_window(kZoomPanel);
  CZPut_Spr(static_cast<int16_t>(kZoomPanel.centre_x() - kSide / 2),
            static_cast<int16_t>(kZoomPanel.centre_y() - kSide / 2), &arrow, static_cast<int16_t>(factor),
            static_cast<int16_t>(factor), frame < half ? 0 : 1);
}

// One full turn; the rotation's scale follows its angle argument, so the
// sprite grows as it turns (from 53/32 to 75/32).
void draw_turn(const sprites& arrow, int frame) {
  draw_panel(kTurnPanel);
  set_window(kTurnPanel);
  const auto angle = static_cast<int16_t>(720 + frame * 359 / (kFrames - 1));
  Rot_Spr(kTurnPanel.centre_x(), kTurnPanel.centre_y(), &arrow, angle);
}

// A field of coloured dots, then bars combined with what is there: a moving
// XOR bar (drawn twice at its old place it would vanish), an OR and an AND bar.
void draw_logic(int frame) {
  draw_panel(kLogicPanel);
  set_window(kLogicPanel);
  for (int16_t y = kLogicPanel.top; y <= kLogicPanel.bottom; y += 2)
    for (int16_t x = kLogicPanel.left; x <= kLogicPanel.right; x += 2)
      CPut_Pixel(x, y, static_cast<uint16_t>(kRampFirst + ((x + y + frame) / 3) % kRampEntries));
  LogicFlag = 1;
  const auto sweep = static_cast<int16_t>(kLogicPanel.left + (frame * 3) % (kLogicPanel.right - kLogicPanel.left));
  setFunction(0, vga::kFunctionXor, 0);
  CBar(sweep, static_cast<int16_t>(kLogicPanel.top + 4), static_cast<int16_t>(sweep + 40),
       static_cast<int16_t>(kLogicPanel.bottom - 4), kWhite);
  setFunction(0, vga::kFunctionOr, 0);
  CBar(40, 150, 110, 170, 0x80);
  setFunction(0, vga::kFunctionAnd, 0);
  CBar(210, 168, 280, 189, 0x9F);
  setFunction(0, vga::kFunctionReplace, 0);
  LogicFlag = 0;
}

void draw_frame(const sprites& arrow, int frame) {
  set_window(kScreen);
  CBar(0, 0, 319, 199, kBackdrop);
  draw_orientations(arrow);
  draw_zoom(arrow, frame);
  draw_turn(arrow, frame);
  draw_logic(frame);
  set_window(kScreen);
}

}  // namespace

int main() {
  Vga_Plane();
  build_palette();
  Set_BPal(Main_Pal);
  sprites arrow = make_arrow();
  COPY_MODE = 0;

  for (int frame = 0; frame < kFrames; ++frame) {
    const int page = frame & 1;
    _POFF = _PPOFF[page];
    draw_frame(arrow, frame);
    setStAdd(*_PPOFF[page]);  // shown from the next retrace on
  }
  Delay(1000);
  Fade_Out(0, 255, 4);

  Free(&arrow);
  Text_Mode();
  std::printf("sprite_demo: done\n");
  return 0;
}
