// Indexed images, the shared palette and its ramps, dithering, noise and the
// small font of the procedural art.
#include "tools/lib/pixel_art.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/vga/dac.h"

namespace art {

// A width or height of 0 or less draws nothing, as the loops never start.
void IndexedImage::fill_rect(int x, int y, int w, int h, uint8_t colour) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) set(xx, yy, colour);
}

// The result has the size asked for even where the rectangle leaves this image; pixels from
// outside are not copied and keep what a new image holds.
IndexedImage IndexedImage::crop(int x, int y, int w, int h) const {
  IndexedImage out(w, h);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx)
      if (contains(x + xx, y + yy)) out.set(xx, yy, at(x + xx, y + yy));
  return out;
}

// With transparent set, pixels of colour kTransparent leave the target as it was; without it they
// are copied too and can erase what lies there.
void IndexedImage::paste(const IndexedImage& image, int x, int y, bool transparent) {
  for (int yy = 0; yy < image.height(); ++yy)
    for (int xx = 0; xx < image.width(); ++xx) {
      const uint8_t c = image.at(xx, yy);
      if (!transparent || c != colour::kTransparent) set(x + xx, y + yy, c);
    }
}

// Column 0 goes to width - 1: in an image 4 wide, columns 0, 1, 2, 3 land at 3, 2, 1, 0.
IndexedImage IndexedImage::mirrored() const {
  IndexedImage out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set(width_ - 1 - x, y, at(x, y));
  return out;
}

// Steps outside the ramp give its end colours, so callers can add or subtract shading without a
// test. The ramp needs at least one entry, as clamp requires its bounds in order.
uint8_t Ramp::at(int step) const { return static_cast<uint8_t>(first + std::clamp(step, 0, count - 1)); }

// The fraction between two entries decides how many pixels take the brighter one. With 4 entries
// and t = 0.5 the position is 1.5, and 8 of the 16 thresholds lie below 0.5, so half the pixels
// get entry 2 and half entry 1.
uint8_t Ramp::dither(double t, int x, int y) const {
  const double position = std::clamp(t, 0.0, 1.0) * (count - 1);
  const int base = static_cast<int>(std::floor(position));
  return at(position - base > bayer(x, y) ? base + 1 : base);
}

// Rounds to one entry without a pattern: with 4 entries, t = 0.6 is position 1.8 and gives entry
// 2.
uint8_t Ramp::nearest(double t) const {
  return at(static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (count - 1))));
}

namespace {

// Components run from 0 to 255 and stay fractional while stops are blended, so rounding happens
// once, in to_dac.
struct Rgb {
  double r, g, b;
};

// The DAC holds 6 bits per component, so 255 becomes 63 and 128 becomes 32 (31.6 rounded).
uint8_t to_dac(double component) {
  return static_cast<uint8_t>(std::lround(std::clamp(component, 0.0, 255.0) * 63.0 / 255.0));
}

void put(Palette& palette, int index, const Rgb& c) {
  palette[3 * index] = to_dac(c.r);
  palette[3 * index + 1] = to_dac(c.g);
  palette[3 * index + 2] = to_dac(c.b);
}

// The ramp's entries evenly through the stops, dark to light.
void fill(Palette& palette, const Ramp& ramp, std::initializer_list<Rgb> stops) {
  // Needs at least two stops: with fewer, s.size() - 2 below would wrap or there would be no pair
  // to blend.
  const std::vector<Rgb> s(stops);
  for (int i = 0; i < ramp.count; ++i) {
    // Measures the entry's place in stops: entry 3 of 8 over 4 stops is 3 / 7 * 3 = 1.29, so 0.29
    // of the way from stop 1 to stop 2. A ramp of one entry takes the first stop and avoids
    // dividing by zero.
    const double t = ramp.count == 1 ? 0.0 : static_cast<double>(i) / (ramp.count - 1) * (s.size() - 1);
    // The last entry falls exactly on the last stop, which has no successor. Holding k to the pair
    // before it gives a fraction of 1: with 4 stops, t = 3 gives k = 2.
    const size_t k = std::min(static_cast<size_t>(t), s.size() - 2);
    const double f = t - k;
    put(palette, ramp.first + i,
        Rgb{s[k].r + (s[k + 1].r - s[k].r) * f, s[k].g + (s[k + 1].g - s[k].g) * f,
            s[k].b + (s[k + 1].b - s[k].b) * f});
  }
}

Palette make_palette() {
  using namespace colour;
  // Entries that no ramp or single colour below covers stay 0, which is black.
  Palette p{};
  fill(p, kSky, {{34, 58, 128}, {62, 112, 196}, {118, 170, 228}, {178, 208, 236}, {246, 222, 182}});
  fill(p, kCloud, {{128, 146, 196}, {182, 196, 230}, {232, 238, 252}, {255, 255, 255}});
  fill(p, kMountain, {{66, 60, 118}, {112, 106, 164}, {164, 162, 206}, {200, 204, 232}});
  fill(p, kSnow, {{206, 214, 242}, {255, 255, 255}});
  fill(p, kHill, {{46, 96, 104}, {74, 134, 120}, {118, 172, 132}, {168, 204, 148}});
  fill(p, kForest, {{22, 54, 44}, {38, 84, 54}, {62, 116, 62}, {96, 146, 74}});
  fill(p, kLeaf, {{22, 58, 26}, {46, 106, 32}, {98, 166, 42}, {186, 224, 86}});
  fill(p, kBark, {{44, 26, 18}, {92, 58, 32}, {150, 108, 66}});
  fill(p, kGrass, {{28, 78, 22}, {66, 136, 30}, {128, 196, 48}, {204, 240, 112}});
  fill(p, kDirt, {{46, 28, 18}, {98, 62, 36}, {148, 100, 62}, {196, 148, 96}});
  put(p, kFlowerRed, {232, 56, 70});
  put(p, kFlowerYellow, {252, 222, 64});
  put(p, kFlowerWhite, {250, 250, 242});
  fill(p, kGold, {{64, 36, 10}, {112, 72, 16}, {174, 118, 22}, {252, 208, 64}, {255, 228, 116}, {255, 240, 170},
                  {255, 250, 216}, {255, 255, 246}});
  fill(p, kStone, {{34, 34, 46}, {88, 88, 100}, {148, 148, 156}, {218, 216, 214}});
  fill(p, kBrick, {{62, 22, 16}, {130, 46, 30}, {186, 82, 50}, {228, 144, 102}});
  fill(p, kMarble, {{92, 82, 78}, {170, 160, 146}, {236, 230, 214}, {255, 252, 246}});
  fill(p, kScale, {{10, 48, 56}, {20, 110, 110}, {62, 180, 160}, {168, 242, 212}});
  fill(p, kWing, {{42, 20, 72}, {100, 50, 152}, {172, 112, 222}, {232, 194, 255}});
  fill(p, kSteel, {{18, 22, 38}, {58, 68, 100}, {122, 136, 172}, {214, 224, 244}});
  fill(p, kRed, {{64, 0, 12}, {152, 20, 32}, {232, 62, 52}, {255, 172, 152}});
  fill(p, kBelly, {{176, 136, 78}, {252, 232, 172}});
  fill(p, kFire, {{84, 10, 6}, {202, 52, 12}, {255, 152, 32}, {255, 250, 204}});
  fill(p, kBat, {{30, 16, 42}, {112, 72, 124}});
  fill(p, kEmerald, {{6, 50, 26}, {30, 162, 82}, {152, 255, 192}});
  fill(p, kSapphire, {{10, 20, 82}, {42, 92, 222}, {172, 212, 255}});
  fill(p, kGrey, {{16, 16, 16}, {240, 240, 240}});
  put(p, kWhite, {255, 255, 255});
  return p;
}

// The 3 x 5 font: five rows of three columns, '#' lit.
struct Glyph {
  char c;
  const char* rows[5];
};

// Lookup is by exact character, so case matters: 'x' and 'X' have separate shapes, and the other
// lower-case letters have none.
constexpr Glyph kFont[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {':', {"...", ".#.", "...", ".#.", "..."}},
    {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}},
    {'!', {".#.", ".#.", ".#.", "...", ".#."}},
    {'x', {"...", "#.#", ".#.", "#.#", "..."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {' ', {"...", "...", "...", "...", "..."}},
};

// A null result means the character has no glyph. Drawing and measuring both ask here, so they
// skip the same characters.
const char* const* glyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return g.rows;
  return nullptr;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
const Palette& asset_palette() {
  static const Palette palette = make_palette();
  return palette;
}

// Yields three bytes per pixel, red first, in the image's own pixel order, with the DAC's 6-bit
// components widened to 8 bits.
std::vector<uint8_t> to_rgb(const IndexedImage& image, const Palette& palette) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels().size() * 3);
  for (uint8_t c : image.pixels())
    for (int k = 0; k < 3; ++k) rgb.push_back(pc::dac_to_8bit(palette[3 * c + k]));
  return rgb;
}

// Unsigned arithmetic wraps by definition, so negative coordinates are fine and equal inputs give
// equal results. The shifts fold high bits into the low ones, which noise depends on; changing a
// constant changes all art drawn from it.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Uses the low 16 bits and can return both 0 and exactly 1, so a caller scaling it to an index has
// to allow for the upper end.
double noise(int32_t x, int32_t y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFF) / 65535.0; }

// The mask repeats the 4 x 4 pattern, for negative coordinates too (-1 becomes 3). The added half
// keeps thresholds between 1/32 and 31/32, so in dither a fraction of 0 never moves up an entry.
double bayer(int x, int y) {
  static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

// Returns the width drawn, not the end position: "AB" at x = 10 puts glyphs at 10 and 14 and
// returns 7. A character without a glyph takes no room.
int draw_text(IndexedImage& image, int x, int y, const std::string& text, uint8_t colour) {
  int at = x;
  for (char c : text) {
    const char* const* rows = glyph(c);
    if (rows == nullptr) continue;
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (rows[r][k] == '#') image.set(at + k, y + r, colour);
    at += 4;
  }
  return text_width(text);
}

// Each glyph counts three columns and a gap, and the gap after the last is taken off; text with
// nothing drawable is 0 wide instead of -1.
int text_width(const std::string& text) {
  int width = 0;
  for (char c : text)
    if (glyph(c) != nullptr) width += 4;
  return width > 0 ? width - 1 : 0;
}

}  // namespace art
