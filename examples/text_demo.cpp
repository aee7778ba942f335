// Text at work: every glyph of the ROM font printed plain, shadowed and
// byte-aligned in several colours; then the score board at a few places, in
// both copy modes and with some of its sprites missing, beside samples of the
// three printers; then the board on the scroller's wide virtual screen, panned
// across. The board's sprites are drawn here, so the program needs no files.
// Ends by itself after about ten seconds.
#include <cstdio>
#include <vector>

#include "display/display.h"
#include "input/input.h"
#include "palette/palette.h"
#include "sprite/sprite.h"
#include "text/text.h"

namespace {

// The sixteen basic colours of the BIOS's palette, and a grey ramp.
constexpr uint8_t kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kDarkGrey = 8;
constexpr uint8_t kLightBlue = 9, kLightGreen = 10, kLightRed = 12, kYellow = 14, kWhite = 15;
constexpr uint8_t kGreyRamp = 16;  // 16..31: black to white
// Set here: a circle of 24 hues, bright and dark, an orange, and the board's
// text colour.
constexpr uint8_t kHues = 32;
constexpr uint8_t kDarkHues = 64;
constexpr int kHueCount = 24;
constexpr uint8_t kOrange = 96;
constexpr uint8_t kBoardText = 115;

// Hue (0..span) of the colour wheel at full saturation, 6-bit components.
void wheel(int hue, int span, int level, uint8_t& r, uint8_t& g, uint8_t& b) {
  const int sextant = hue * 6 / span, rise = (hue * 6 % span) * level / span, fall = level - rise;
  int c[3];
  switch (sextant) {
    case 0: c[0] = level, c[1] = rise, c[2] = 0; break;
    case 1: c[0] = fall, c[1] = level, c[2] = 0; break;
    case 2: c[0] = 0, c[1] = level, c[2] = rise; break;
    case 3: c[0] = 0, c[1] = fall, c[2] = level; break;
    case 4: c[0] = rise, c[1] = 0, c[2] = level; break;
    default: c[0] = level, c[1] = 0, c[2] = fall; break;
  }
  r = static_cast<uint8_t>(c[0]), g = static_cast<uint8_t>(c[1]), b = static_cast<uint8_t>(c[2]);
}

void set_colours() {
  for (int i = 0; i < kHueCount; ++i) {
    uint8_t r, g, b;
    wheel(i, kHueCount, 63, r, g, b);
    Set_RGB(static_cast<uint8_t>(kHues + i), r, g, b);
    wheel(i, kHueCount, 24, r, g, b);
    Set_RGB(static_cast<uint8_t>(kDarkHues + i), r, g, b);
  }
  Set_RGB(kOrange, 63, 40, 0);
  Set_RGB(kBoardText, 63, 58, 24);
}

constexpr int kGlyphsPerLine = 40;
constexpr int kGlyphLines = 7;      // codes 1..255, forty a line

void fill_rows(int first, int last, uint8_t colour) {
  setMapMask(0x0F);
  for (int row = first; row <= last; ++row) imgHFill(_VRAMSEG, _POFF[row], _VBPL, colour);
}

// The characters of line `line` of the table: codes 1 + 40 * line on.
std::vector<uint8_t> glyph_line(int line) {
  std::vector<uint8_t> codes;
  for (int c = 1 + kGlyphsPerLine * line; c < 256 && codes.size() < kGlyphsPerLine; ++c)
    codes.push_back(static_cast<uint8_t>(c));
  codes.push_back(0);
  return codes;
}

// The table's lines live in the data segment, as a DOS program's strings do.
pc::FarPtr<uint8_t> far_line(int line) {
  static pc::FarArray<uint8_t, kGlyphsPerLine + 1> lines[kGlyphLines];
  const std::vector<uint8_t> codes = glyph_line(line);
  pc::far_copy_in(lines[line], codes.data(), codes.size());
  return lines[line];
}

void draw_glyph_table() {
  fill_rows(0, 199, kGreyRamp + 4);
  // Plain: opaque, so each cell's clear bits are black.
  for (int line = 0; line < kGlyphLines; ++line)
    Print.StringPrint(0, static_cast<int16_t>(8 * line), far_line(line), static_cast<uint16_t>(kHues + 3 * line));
  // Shadowed, nine rows a line: each glyph's opaque copy covers most of its
  // shadow, which shows below and right of it.
  for (int line = 0; line < kGlyphLines; ++line)
    Print.StringCPrint(0, static_cast<int16_t>(60 + 9 * line), far_line(line),
                       static_cast<uint16_t>(kHues + 3 * line + 1), kLightGrey);
  // Byte-aligned: transparent over a blue band; this copy reads each glyph
  // byte a half at a time, each half mirrored.
  fill_rows(126, 185, kBlue);
  for (int line = 0; line < kGlyphLines; ++line)
    Print.StringFPrint(0, static_cast<int16_t>(128 + 8 * line), far_line(line),
                       static_cast<uint16_t>(kHues + 3 * line + 2));
  Print.StringCPrint(4, 189, "plain  shadowed  byte-aligned", kWhite, kDarkGrey);
}

// ---- The board's sprites ----

struct Picture {
  int16_t width, height;
  std::vector<uint8_t> pixels;
  Picture(int16_t w, int16_t h, uint8_t colour) : width(w), height(h), pixels(w * h, colour) {}
  void put(int x, int y, uint8_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[y * width + x] = colour;
  }
  void frame(uint8_t colour) {
    for (int x = 0; x < width; ++x) put(x, 0, colour), put(x, height - 1, colour);
    for (int y = 0; y < height; ++y) put(0, y, colour), put(width - 1, y, colour);
  }
  // Text from the ROM font into the picture, bit 7 leftmost.
  void label(const char* text, int x, uint8_t colour) {
    for (int i = 0; text[i]; ++i)
      for (int r = 0; r < 8; ++r) {
        const uint8_t bits = Print.FontPtr[8 * static_cast<uint8_t>(text[i]) + r];
        for (int k = 0; k < 8; ++k)
          if (bits & (0x80 >> k)) put(x + 8 * i + k, r, colour);
      }
  }
};

void make_entry(uint16_t entry, const Picture& picture) {
  sprites& record = VorlanSprite[entry];
  Free(&record);
  record.image = pc::far_malloc(static_cast<uint32_t>(picture.pixels.size()));
  if (!record.image) return;
  pc::far_copy_in(record.image, picture.pixels.data(), picture.pixels.size());
  record.x = picture.width;
  record.y = picture.height;
  record.size = static_cast<uint16_t>(picture.pixels.size() + 4);
}

void make_board_sprites() {
  Picture heart(16, 8, kBlack);  // entry 4: the player's heart, colour 0 around it
  const char* shape[8] = {" XX  XX ", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
                          " XXXXXX ", "  XXXX  ", "   XX   ", "        "};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (shape[y][x] == 'X') heart.put(4 + x, y, y < 2 && x % 3 == 1 ? kWhite : kLightRed);
  make_entry(4, heart);

  Picture trough(106, 8, kDarkGrey);  // entry 5: an empty bar
  trough.frame(kLightGrey);
  make_entry(5, trough);

  Picture pip(8, 8, kBlack);  // entry 11: one unit of a bar
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) pip.put(x, y, y < 3 ? kYellow : (y & 1) ? kOrange : kLightRed);
  make_entry(11, pip);

  Picture stage(56, 8, kBlue);  // entry 6: label plate
  stage.label("STAGE", 8, kWhite);
  make_entry(6, stage);

  Picture items(48, 8, kRed);  // entry 7
  items.label("ITEMS", 4, kYellow);
  make_entry(7, items);

  Picture slot(12, 8, kBlack);  // entry 9: an item slot, hollow
  slot.frame(kLightBlue);
  slot.put(5, 3, kLightGreen), slot.put(6, 3, kLightGreen), slot.put(5, 4, kLightGreen), slot.put(6, 4, kLightGreen);
  make_entry(9, slot);

  Picture round(48, 8, kBlue);  // entry 8
  round.label("ROUND", 4, kWhite);
  make_entry(8, round);
}

// The board with some entries set aside for the call.
void board_without(int16_t x, int16_t y, std::initializer_list<uint16_t> missing) {
  std::vector<sprites> kept;
  for (uint16_t entry : missing) kept.push_back(VorlanSprite[entry]), VorlanSprite[entry] = sprites{};
  const Score board;
  board.ViewScoreBoard(x, y);
  size_t i = 0;
  for (uint16_t entry : missing) VorlanSprite[entry] = kept[i++];
}

void draw_boards() {
  fill_rows(0, 199, kBlack);
  const Score board;
  // Over a band, colour 0 of the sprites transparent: as in the game.
  fill_rows(4, 19, kBlue);
  COPY_MODE = 0;
  board.ViewScoreBoard(0, 0);
  Print.StringPrint(8, 24, "COPY_MODE 0", kLightGrey);

  fill_rows(44, 59, kBlue);
  COPY_MODE = 1;
  board.ViewScoreBoard(0, 40);
  Print.StringPrint(8, 64, "COPY_MODE 1: colour 0 drawn", kLightGrey);
  COPY_MODE = 0;

  fill_rows(84, 99, kBlue);
  board_without(0, 80, {5, 9, 11});
  Print.StringPrint(8, 104, "entries 5, 9 and 11 empty", kLightGrey);

  fill_rows(124, 139, kBlue);
  board_without(0, 120, {4, 5, 6, 7, 8, 9, 11});
  Print.StringPrint(8, 144, "every entry empty: the texts", kLightGrey);

  Print.StringPrint(8, 160, "StringPrint \x80\x81\x82\xE0\xE1\xE2\xE3\xFB", kWhite);
  Print.StringCPrint(8, 172, "StringCPrint \x01\x02\x03\x0E\x0F", kYellow, kRed);
  fill_rows(184, 195, kDarkGrey);
  Print.StringFPrint(10, 186, "StringFPrint at x 10 \xB0\xB1\xB2\xDB", kLightGreen);
}

// The scroller's 656 x 390 virtual screen with boards here and there, panned
// from its left edge to its right.
void pan_wide_screen() {
  Set_Xy(656, 390);
  _POFF = _PPOFF[0];
  fill_rows(0, 389, kGreyRamp + 2);
  const Score board;
  const int16_t places[][2] = {{0, 0}, {100, 50}, {200, 100}, {336, 150}, {60, 200}};
  for (const auto& place : places) {
    fill_rows(place[1] + 4, place[1] + 20, static_cast<uint8_t>(kDarkHues + 16));
    board.ViewScoreBoard(place[0], place[1]);
  }
  Print.StringCPrint(8, 240, "the board on a 656 x 390 virtual screen", kWhite, kBlack);
  for (uint16_t x = 0; x <= 336; x += 2) Hard_Scroll(x, static_cast<uint16_t>(x * 150 / 336));
}

}  // namespace

int main() {
  Vga_Plane();
  set_colours();
  make_board_sprites();

  _POFF = _PPOFF[0];
  draw_glyph_table();
  setStAdd(*_PPOFF[0]);
  _POFF = _PPOFF[1];
  draw_boards();
  Delay(3000);
  setStAdd(*_PPOFF[1]);
  Delay(3000);

  pan_wide_screen();
  Delay(1500);

  Free_Spr(0, kVorlanSprites - 1, VorlanSprite);
  Text_Mode();
  std::printf("text_demo: done\n");
  return 0;
}
