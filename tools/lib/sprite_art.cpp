// The demo's sprites: the hero drawn pixel by pixel, the rest drawn by code.
#include "tools/lib/sprite_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vga/dac.h"

namespace art {
namespace {

// The hero's colours, one character each; '.' is transparent.
uint8_t hero_colour(char c) {
  // Each letter picks a fixed step of a ramp: 'm' is step 4 of kScale, which starts at 164, so
  // entry 168. A character that is not listed falls to the default like '.', so a mistyped letter
  // makes a hole in the sprite and no error.
  switch (c) {
    case 'k': return colour::kScale.at(0);   // outline
    case 'd': return colour::kScale.at(2);
    case 'm': return colour::kScale.at(4);
    case 'l': return colour::kScale.at(6);
    case 'b': return colour::kBelly.at(1);
    case 'B': return colour::kBelly.at(4);
    case 'w': return colour::kWing.at(1);
    case 'W': return colour::kWing.at(3);
    case 'v': return colour::kWing.at(5);
    case 'V': return colour::kWing.at(7);
    case 'e': return colour::kWhite;
    case 'p': return colour::kSteel.at(0);
    case 'h': return colour::kGold.at(6);     // horns
    case 'r': return colour::kRed.at(5);      // tongue
    default: return colour::kTransparent;
  }
}

// Both the number of rows and the characters in each row. The compiler does not check the length
// of the strings, and hero reads all 20 positions, so a shorter row would be read past its end.
constexpr int kHeroSize = 20;

// Vorlan with wings up, level and down.
constexpr const char* kHero[3][kHeroSize] = {
    {
        "...kk...............", "...kVk..k...........", "...kVvkkVk...khk.hk.", "...kvVvkVk..kmmkkmk.",
        "...kWvVvkkvVkmmmmmk.", "....kWvVvVvVkmmlepk.", "....kWWvvVvkmmmmmmmk", ".....kWWvvvkdmmmmmlk",
        "kk....kwWWvkmmkkkkkk", "klk....kwWkmmkrrk...", "kmlk.kkkkdmmmkk.....", ".kmmkkmmmmmmmmk.....",
        "..kkmmmmmmmmmbk.....", "...kdmmmmmmbbBk.....", "....kddmmmbbBBk.....", ".....kkddbbbkk......",
        "......kdkkkdk.......", "......kk..kk........", "....................", "....................",
    },
    {
        "....................", "....................", ".............khk.hk.", "............kmmkkmk.",
        "...........kmmmmmmk.", "kkk........kmmmlepk.", "kVVkkk.....kmmmmmmmk", ".kvVVVkk...kdmmmmmlk",
        "kkkWvvVVk.kdmmkkkkkk", "kkWkWWvvkkdmmkrrk...", "kmkkkwWkkdmmmkk.....", ".kmmkkmmmmmmmmk.....",
        "..kkmmmmmmmmmbk.....", "...kdmmmmmmbbBk.....", "....kddmmmbbBBk.....", ".....kkddbbbkk......",
        "......kdkkkdk.......", "......kk..kk........", "....................", "....................",
    },
    {
        "....................", "....................", ".............khk.hk.", "............kmmkkmk.",
        "...........kmmmmmmk.", "...........kmmmlepk.", "...........kmmmmmmmk", "...........kdmmmmmlk",
        "kk........kdmmkkkkkk", "klk......kdmmkrrk...", "kmlk.kkkkdmmmkk.....", ".kmmkkkWWkmmmmk.....",
        "..kkmkWvvkmmmbk.....", "...kkWvVkmmbbBk.....", "...kWvVkmmbbBBk.....", "..kWvVkddbbbkk......",
        "..kvVkkdkkkdk.......", "..kVk.kk..kk........", "..kk................", "....................",
    },
};

// The frame indexes kHero unchecked and must be 0 to 2.
IndexedImage hero(int frame) {
  IndexedImage picture(kHeroSize, kHeroSize);
  for (int y = 0; y < kHeroSize; ++y)
    for (int x = 0; x < kHeroSize; ++x) picture.set(x, y, hero_colour(kHero[frame][y][x]));
  return picture;
}

// A stone block with bevelled edges, a sunken panel and four gold rivets.
IndexedImage block() {
  constexpr int kSize = 42;
  IndexedImage picture(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Distance to the nearest side, 0 on the rim and 20 in the middle. It selects the zone: 0
      // outline, 1 to 3 bevel, 4 to 7 plain face, 8 panel rim, 9 and up the panel.
      const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
      // Coarse noise in 2 x 2 cells shifts the tone by up to 0.09 and fine noise by up to 0.05
      // around 0.5. The seeds are fixed, so the block comes out the same every time.
      double t = 0.5 + (noise(x / 2, y / 2, 101) - 0.5) * 0.18 + (noise(x, y, 103) - 0.5) * 0.1;
      if (edge == 0) {
        t = 0.02;
      } else if (edge < 4) {
        // The bevel: light on the top and left, dark on the bottom and right.
        const bool lit = (y == edge && x < kSize - 1 - edge) || (x == edge && y < kSize - 1 - edge);
        // Lit sides go 0.80, 0.75, 0.70 inwards and shaded ones 0.24, 0.26, 0.28. The lit strips
        // stop short of the far corners, which gives the bevel its mitred joints.
        t = lit ? 0.85 - edge * 0.05 : 0.22 + edge * 0.02;
      } else if (edge == 8) {
        // The bevel's shading reversed, dark at the top and left and light at the bottom and
        // right, so that the panel looks recessed under the same light.
        t = (x == 8 || y == 8) && x < kSize - 8 && y < kSize - 8 ? 0.28 : 0.72;  // the panel's sunken rim
      } else if (edge > 8) {
        t -= 0.08;
      }
      picture.set(x, y, colour::kStone.dither(t, x, y));
    }
  // A crack across the upper left.
  for (int k = 0; k < 9; ++k) picture.set(12 + k, 13 + k / 2 + (k % 3 == 0), colour::kStone.at(2));
  // Centres at 5 and 36 lie equally far from their sides, between the bevel and the panel rim.
  // Each rivet is a plus of five pixels, lighter at the top and left and darker at the bottom and
  // right.
  for (const int cx : {5, kSize - 6})
    for (const int cy : {5, kSize - 6})
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx * dx + dy * dy <= 1)
            picture.set(cx + dx, cy + dy, colour::kGold.at(dx + dy < 0 ? 6 : (dx + dy == 0 ? 4 : 2)));
  // A diamond carved in the panel.
  const int c = kSize / 2;
  for (int y = 12; y < kSize - 12; ++y)
    for (int x = 12; x < kSize - 12; ++x) {
      // The sum of the two distances is constant along a diamond, so each value of d is one ring
      // around the centre.
      const int d = std::abs(x - c) + std::abs(y - c);
      if (d == 8) picture.set(x, y, colour::kStone.at(x < c || y < c ? 3 : 12));
      // This ring uses the shades of the ring inside it the other way round; the light and dark
      // pair reads as a carved groove.
      if (d == 9) picture.set(x, y, colour::kStone.at(x < c || y < c ? 12 : 3));
      // The gem darkens outwards from step 5 to step 2. The upper left quarter gets 2 more, but d
      // is at least 2 there, so the step never exceeds 5.
      if (d < 4) picture.set(x, y, colour::kSapphire.at(5 - d + (x < c && y < c ? 2 : 0)));
    }
  return picture;
}

// A steel plate with bevelled ends, and a label in gold.
IndexedImage plate(int width, int height, const std::string& label) {
  IndexedImage picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Corners cut off.
      if ((x == 0 || x == width - 1) && (y == 0 || y == height - 1)) continue;
      // Shades from 0.55 at the top towards 0.20 at the bottom; with height 9, row 4 gets 0.375.
      double t = 0.55 - 0.35 * y / (height - 1);
      if (y == 0 || x == 0) t = 0.9;
      // This test and the one above overlap only at corners, which are already skipped, so their
      // order does not matter.
      if (y == height - 1 || x == width - 1) t = 0.12;
      picture.set(x, y, colour::kSteel.dither(t, x, y));
    }
  const int text_x = (width - text_width(label)) / 2;
  // The font is 5 pixels high: a plate of 9 rows starts the text at row 2, one of 7 rows at row 1.
  const int text_y = (height - 5) / 2;
  // Has to be drawn before the gold text, which then covers it wherever the two overlap.
  draw_text(picture, text_x + 1, text_y + 1, label, colour::kSteel.at(1));  // a shadow
  draw_text(picture, text_x, text_y, label, colour::kGold.at(4));
  return picture;
}

// A heart, the board's token of lives, and a small "x".
IndexedImage lives() {
  static constexpr const char* kHeart[8] = {".kk.kk.", "krrkrrk", "krRrrrk", "krrrrrk",
                                            ".krrrk.", "..krk..", "...k...", "......."};
  IndexedImage picture(16, 9);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 7; ++x) {
      const char c = kHeart[y][x];
      const uint8_t colour = c == 'k' ? colour::kRed.at(0) : c == 'r' ? colour::kRed.at(4)
                             : c == 'R'                   ? colour::kRed.at(7)
                                                          : colour::kTransparent;
      // Twice as wide: the heart is 14 x 8.
      picture.set(1 + 2 * x, y, colour);
      // Source column x fills columns 1 + 2x and 2 + 2x, so the last one, 6, ends at 14 and a
      // clear column remains on either side.
      picture.set(2 + 2 * x, y, colour);
    }
  return picture;
}

// One cell of a seven-segment counter showing 0.
IndexedImage digit_cell() {
  IndexedImage picture(8, 9, colour::kSteel.at(1));
  for (int x = 0; x < 8; ++x) {
    picture.set(x, 0, colour::kSteel.at(5));
    picture.set(x, 8, colour::kSteel.at(0));
  }
  // Drawn after the top edge, so the dark right side also takes the upper right corner.
  for (int y = 0; y < 9; ++y) picture.set(7, y, colour::kSteel.at(0));
  const uint8_t lit = colour::kGold.at(4);
  const uint8_t dim = colour::kSteel.at(3);
  for (int x = 2; x <= 4; ++x) {
    picture.set(x, 1, lit);
    picture.set(x, 7, lit);
    picture.set(x, 4, dim);  // the unlit middle bar
  }
  // Row 4 is skipped because it separates the upper and lower side bars, at the height of the
  // middle bar.
  for (int y = 2; y <= 6; ++y)
    if (y != 4) {
      picture.set(1, y, lit);
      picture.set(5, y, lit);
    }
  return picture;
}

// One segment of the power gauge: red, lit from above, a gap on its right.
IndexedImage gauge_segment() {
  IndexedImage picture(12, 7);
  // Stops at column 10, so column 11 keeps colour 0 and forms the gap when segments stand side by
  // side.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      double t = 0.8 - 0.12 * y;
      if (y == 1 && x > 0 && x < 10) t = 1.0;
      if (y == 6 || x == 10) t = 0.15;
      // The last assignment wins: the left and top edges keep 0.45 even at the corners they share
      // with the dark right and bottom edges.
      if (x == 0 || y == 0) t = 0.45;
      picture.set(x, y, colour::kRed.dither(t, x, y));
    }
  return picture;
}

// A five-pointed gold star with a ruby in its heart.
IndexedImage star() {
  constexpr int kSize = 32;
  constexpr double kOuter = 15.5, kInner = 6.2;
  IndexedImage picture(kSize, kSize);
  // The centre is 15.5, between two pixels, which keeps the picture symmetrical for an even size.
  const double c = (kSize - 1) / 2.0;
  const double kPi = std::acos(-1.0);
  const double sector = 2 * kPi / 5;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x - c, dy = y - c;
      const double r = std::hypot(dx, dy);
      // The angle from the nearest point of the star (one points straight up).
      const double from_top = std::atan2(dx, -dy);
      // Folds the angle into one sector, with 0 at a point and half a sector at the notches.
      // Adding 10.5 sectors keeps the fmod argument positive, since from_top can be as low as -2.5
      // sectors, and its half sector centres the range. For example, 80 degrees becomes 836,
      // leaves 44 after whole turns of 72, and ends as 8 degrees past the point at 72.
      const double a = std::fmod(from_top + 10.5 * sector, sector) - sector / 2;
      // The outline between a point (at a = 0) and the notch beside it is a
      // straight line: its distance from the centre along this angle.
      const double half = sector / 2;
      // One half arm stands for all ten: its point lies on the x axis and its notch half a sector
      // round, and the absolute value of a mirrors the other half onto it.
      const double px = kOuter, py = 0.0;
      const double nx = kInner * std::cos(half), ny = kInner * std::sin(half);
      const double ux = std::cos(std::abs(a)), uy = std::sin(std::abs(a));
      // Where the ray from the centre meets the line from (px, py) to (nx, ny).
      const double ex = nx - px, ey = ny - py;
      // Cross products solve for the length along the ray. At a = 0 this gives the outer radius
      // 15.5, and at half a sector the inner radius 6.2.
      const double outline = (px * ey - py * ex) / (ux * ey - uy * ex);
      if (r > outline) continue;
      // Each arm has a lit half and a shaded half.
      double t = (a < 0) == (from_top < 0) ? 0.9 : 0.5;
      // Dims towards the tips by up to 0.3, so a half that starts at 0.9 ends near 0.6.
      t -= 0.3 * r / kOuter;
      if (r > outline - 1.1) t = 0.08;
      uint8_t colour = colour::kGold.dither(t, x, y);
      // Painted over the gold. Its radius of 4 stays inside the dark outline, which comes no
      // closer to the centre than 5.1.
      if (r < 4.0) colour = colour::kRed.at(r < 1.5 ? 7 : (dx + dy < 0 ? 5 : 3));
      picture.set(x, y, colour);
    }
  return picture;
}

// A coin seen turning: face on, at an angle, edge on.
IndexedImage coin(int frame) {
  constexpr int kSize = 16;
  static constexpr double kHalfWidth[] = {7.5, 4.5, 1.5};
  IndexedImage picture(kSize, kSize);
  // Only the width changes with the frame, which must be 0 to 2. At 1.5 just the columns 7 and 8
  // pass the test below, so the edge-on coin is two pixels wide.
  const double half = kHalfWidth[frame];
  const double c = (kSize - 1) / 2.0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double nx = (x - c) / half, ny = (y - c) / 7.5;
      const double d = nx * nx + ny * ny;
      if (d > 1.0) continue;
      // Lit from above and a little from the left: the tone rises where nx and ny are negative.
      // The rim, where d exceeds 0.7, is then darkened by a further 0.25.
      double t = 0.6 - 0.35 * (nx * 0.5 + ny * 0.8);
      if (d > 0.7) t -= 0.25;
      // Covers columns 7 and 8 and rows 5 to 10, and only on the coin that faces the viewer.
      if (frame == 0 && d < 0.25 && std::abs(x - c) < 1 && std::abs(y - c) < 3.5) t = 0.95;  // a mark on its face
      picture.set(x, y, colour::kGold.dither(t, x, y));
    }
  return picture;
}

}  // namespace

std::vector<IndexedImage> vorlan_sprites() {
  // A sprite's number is its position here, so moving an entry renumbers it for whoever draws by
  // index. kSpriteCount has to be at least 15, as entries up to 14 are assigned without a check.
  std::vector<IndexedImage> sprites(kSpriteCount);
  sprites[0] = block();
  for (int frame = 0; frame < 3; ++frame) sprites[1 + frame] = hero(frame);
  sprites[4] = lives();
  sprites[5] = plate(44, 9, "SCORE");
  sprites[6] = plate(52, 9, "STAGE");
  sprites[7] = plate(46, 7, "POWER");
  sprites[8] = plate(46, 7, "ROUND");
  sprites[9] = gauge_segment();
  sprites[10] = star();
  sprites[11] = digit_cell();
  for (int frame = 0; frame < 3; ++frame) sprites[12 + frame] = coin(frame);
  return sprites;
}

namespace {

struct SheetLayout {
  int cell_width, cell_height, rows, scale;
};

SheetLayout sheet_layout(const std::vector<IndexedImage>& sprites) {
  // The constants are minimum sizes; a larger sprite widens every cell, keeping two pixels free on
  // each side and room for the label above.
  SheetLayout layout{kSheetCellWidth, kSheetCellHeight, 0, kSheetScale};
  for (const IndexedImage& sprite : sprites) {
    layout.cell_width = std::max(layout.cell_width, sprite.width() + 4);
    layout.cell_height = std::max(layout.cell_height, sprite.height() + kSheetLabelRows + 2);
  }
  // Rounds up, so a partly filled last row still gets its space; an empty list gives no rows.
  layout.rows = (static_cast<int>(sprites.size()) + kSheetPerRow - 1) / kSheetPerRow;
  // Lowers the scale until the longer side fits the limit. It stops at 1, so a very large sheet
  // can still exceed the limit.
  while (layout.scale > 1 && std::max(kSheetPerRow * layout.cell_width, layout.rows * layout.cell_height) *
                                     layout.scale > kLargestSheetSide)
    --layout.scale;
  return layout;
}

// The sheet unscaled; `shown` marks the pixels that show a sprite's own colour.
IndexedImage draw_sheet(const std::vector<IndexedImage>& sprites, const SheetLayout& layout,
                        std::vector<bool>* shown) {
  IndexedImage sheet(kSheetPerRow * layout.cell_width, layout.rows * layout.cell_height, colour::kSteel.at(1));
  // One flag for each unscaled sheet pixel, in the same row order as the pixels themselves.
  if (shown) shown->assign(static_cast<size_t>(sheet.width()) * sheet.height(), false);
  for (size_t i = 0; i < sprites.size(); ++i) {
    const int x0 = static_cast<int>(i % kSheetPerRow) * layout.cell_width;
    const int y0 = static_cast<int>(i / kSheetPerRow) * layout.cell_height;
    draw_text(sheet, x0 + 2, y0 + 2, std::to_string(i), colour::kGold.at(4));
    // A checkerboard of 4 x 4 squares behind the sprite makes its transparent pixels visible. The
    // outermost pixels of the cell are left in the background colour as a frame.
    for (int y = kSheetLabelRows; y < layout.cell_height - 1; ++y)
      for (int x = 1; x < layout.cell_width - 1; ++x)
        sheet.set(x0 + x, y0 + y, ((x >> 2) + (y >> 2)) % 2 ? colour::kGrey.at(9) : colour::kGrey.at(11));
    // paste leaves out colour 0, so the checkerboard shows through the sprite's holes.
    sheet.paste(sprites[i], x0 + 2, y0 + kSheetLabelRows);
    if (shown)
      for (int y = 0; y < sprites[i].height(); ++y)
        for (int x = 0; x < sprites[i].width(); ++x)
          if (sprites[i].at(x, y) != colour::kTransparent)
            (*shown)[static_cast<size_t>(y0 + kSheetLabelRows + y) * sheet.width() + x0 + 2 + x] = true;
  }
  return sheet;
}

}  // namespace

IndexedImage sprite_sheet(const std::vector<IndexedImage>& sprites) {
  const SheetLayout layout = sheet_layout(sprites);
  const IndexedImage sheet = draw_sheet(sprites, layout, nullptr);
  // Each sheet pixel becomes a square block of the layout's scale; the integer division in the
  // loop finds its source.
  IndexedImage scaled(sheet.width() * layout.scale, sheet.height() * layout.scale);
  for (int y = 0; y < scaled.height(); ++y)
    for (int x = 0; x < scaled.width(); ++x) scaled.set(x, y, sheet.at(x / layout.scale, y / layout.scale));
  return scaled;
}

RgbPicture sprite_sheet_rgb(const std::vector<IndexedImage>& sprites, const Palette& palette) {
  const SheetLayout layout = sheet_layout(sprites);
  std::vector<bool> shown;
  const IndexedImage sheet = draw_sheet(sprites, layout, &shown);
  const Palette& own = asset_palette();
  RgbPicture out;
  out.width = sheet.width() * layout.scale;
  out.height = sheet.height() * layout.scale;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = x / layout.scale, sy = y / layout.scale;
      const uint8_t c = sheet.at(sx, sy);
      // Sprite pixels go through the caller's palette, while labels, frame and checkerboard keep
      // the asset palette. They stay legible even if the given palette holds quite different
      // colours at those entries.
      const Palette& colours = shown[static_cast<size_t>(sy) * sheet.width() + sx] ? palette : own;
      // A palette entry is three consecutive 6-bit values, so colour c starts at 3 * c; each is
      // widened to 8 bits on the way out.
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + k] = pc::dac_to_8bit(colours[3 * c + k]);
    }
  return out;
}

}  // namespace art
