#pragma once
// Procedural pixel art in 256 colours: indexed images, the palette that the
// demo's map and sprites share, its named colour ramps, ordered dithering,
// repeatable noise and a 3 x 5 pixel font.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// 256 entries of 6-bit red, green and blue, as the VGA DAC takes them.
using Palette = std::array<uint8_t, 768>;

class IndexedImage {
 public:
  IndexedImage() = default;
  IndexedImage(int width, int height, uint8_t fill = 0)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  uint8_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Outside the image: nothing.
  void set(int x, int y, uint8_t colour) {
    if (contains(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }
  void fill_rect(int x, int y, int w, int h, uint8_t colour);
  IndexedImage crop(int x, int y, int w, int h) const;
  // Colour 0 of `image` is left out when `transparent` is set.
  void paste(const IndexedImage& image, int x, int y, bool transparent = true);
  IndexedImage mirrored() const;

  friend bool operator==(const IndexedImage&, const IndexedImage&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

// A run of palette entries from dark (first) to light (first + count - 1).
struct Ramp {
  uint8_t first;
  uint8_t count;
  uint8_t at(int step) const;            // clamped to the ramp
  uint8_t last() const { return static_cast<uint8_t>(first + count - 1); }
  // Position t (0 dark .. 1 light) with 4 x 4 ordered dithering at (x, y):
  // every 4 x 4 block of one t is the same, so flat areas make equal tiles.
  uint8_t dither(double t, int x, int y) const;
  // Nearest entry to t, no dithering.
  uint8_t nearest(double t) const;
};

// The ramps of the shared palette.
namespace colour {
constexpr uint8_t kTransparent = 0;  // black, and left out by sprite draws
constexpr Ramp kSky{1, 32};          // deep blue at the top .. pale gold at the horizon
constexpr Ramp kCloud{33, 8};        // blue shadow .. white
constexpr Ramp kMountain{41, 10};    // violet shade .. pale haze
constexpr Ramp kSnow{51, 3};
constexpr Ramp kHill{54, 10};        // blue-green, far hills
constexpr Ramp kForest{64, 8};       // the line of woods behind the ground
constexpr Ramp kLeaf{72, 10};        // foliage of the near trees
constexpr Ramp kBark{82, 7};
constexpr Ramp kGrass{89, 10};
constexpr Ramp kDirt{99, 10};
constexpr uint8_t kFlowerRed = 109;
constexpr uint8_t kFlowerYellow = 110;
constexpr uint8_t kFlowerWhite = 111;
constexpr Ramp kGold{112, 8};        // 115, the score board's text colour, is bright gold
constexpr uint8_t kBoardText = 115;
constexpr Ramp kStone{120, 16};      // rocks, cobbles, the block
constexpr Ramp kBrick{136, 14};
constexpr Ramp kMarble{150, 14};
constexpr Ramp kScale{164, 8};       // the hero's scales: teal
constexpr Ramp kWing{172, 8};        // the hero's wings: violet
constexpr Ramp kSteel{180, 16};      // the score board's plates
constexpr Ramp kRed{196, 8};         // the power gauge, hearts, rubies
constexpr Ramp kBelly{204, 6};       // the hero's belly: cream
constexpr Ramp kFire{210, 8};        // dark red .. yellow-white
constexpr Ramp kBat{218, 6};
constexpr Ramp kEmerald{224, 8};
constexpr Ramp kSapphire{232, 8};
constexpr Ramp kGrey{240, 15};       // neutral greys for whatever else
constexpr uint8_t kWhite = 255;
}  // namespace colour

// The palette of acad.map and vorlan.spr.
const Palette& asset_palette();

// The image as 8-bit RGB through the palette, as the VGA shows it.
std::vector<uint8_t> to_rgb(const IndexedImage& image, const Palette& palette);

// Repeatable noise: a hash of (x, y, seed), and the same as 0..1.
uint32_t hash(int32_t x, int32_t y, uint32_t seed);
double noise(int32_t x, int32_t y, uint32_t seed);
// 0..1 over 0..15: the 4 x 4 ordered-dither threshold at (x, y).
double bayer(int x, int y);

// Text in the 3 x 5 font (capitals, digits, a few signs), one pixel between
// characters; returns the width drawn.
int draw_text(IndexedImage& image, int x, int y, const std::string& text, uint8_t colour);
int text_width(const std::string& text);

}  // namespace art
