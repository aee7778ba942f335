// The demo's world, drawn layer by layer from the back: sky, clouds, far
// mountains, hills, the line of woods, the ground, and what stands on it.
//
// Few tiles draw a wide world because every layer is built so that equal
// pieces meet the tile grid the same way: the sky and every band of texture
// change only from row to row or repeat every 32 pixels; the ridges of the
// mountains and hills run through a column from one height on its left edge
// to one on its right, heights being multiples of 4 pixels, so a column's
// tiles follow from those two heights; clouds, trees and ruins stand on the
// tile grid over the same background wherever they stand.
#include "tools/lib/world_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace art {
namespace {

int wrap(int x, int period) {
  const int m = x % period;
  return m < 0 ? m + period : m;
}

double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }

double smoothstep(double t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

// splitmix64: the same world on every run and every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi inclusive.
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return (next() >> 11) * (1.0 / 9007199254740992.0) < p; }

 private:
  uint64_t state_;
};

// Pixel rows of the layers.
constexpr int kSkyBottom = 120;        // the sky's gradient ends at the ground
constexpr int kMountainValley = 72;    // the lowest ridge of the mountains
constexpr int kMountainShade = 7;      // rows under a ridge that show its light or shade
constexpr int kMountainFoot = 80;      // below it the haze hides light and shade
constexpr int kSnowLine = 56;          // ridges above it carry snow
constexpr int kHillHighest = 84;
constexpr int kHillLowest = 96;
constexpr int kHillFlat = 88;          // the hills behind tall things are level at this height
constexpr int kWoodsTop = 104;
constexpr int kGround = 120;           // the top of the grass
constexpr int kTopsoil = 128;
constexpr int kCobbles = 144;
constexpr int kDeepSoil = 160;
constexpr int kBedrock = 176;
constexpr int kTexturePeriod = 32;     // the ground's textures repeat every 4 tiles
constexpr int kStoneLayerRows = 16;

class Painter {
 public:
  explicit Painter(int shift) : image_(kWorldWidth, kWorldHeight), shift_(shift) {}
  void put(int x, int y, uint8_t colour) {
    if (y >= 0 && y < kWorldHeight) image_.set(wrap(x + shift_, kWorldWidth), y, colour);
  }
  uint8_t get(int x, int y) const { return image_.at(wrap(x + shift_, kWorldWidth), y); }
  // Colour 0 of the picture is left out.
  void stamp(const IndexedImage& picture, int x, int y) {
    for (int yy = 0; yy < picture.height(); ++yy)
      for (int xx = 0; xx < picture.width(); ++xx)
        if (picture.at(xx, yy) != colour::kTransparent) put(x + xx, y + yy, picture.at(xx, yy));
  }
  IndexedImage take() { return std::move(image_); }

 private:
  IndexedImage image_;
  int shift_;
};

// ---- What stands where ----

enum class Thing { Tree, Column, BrokenColumn, Ruin, Bush };

struct Placed {
  Thing thing;
  int column;   // the leftmost map column it covers
  int columns;  // how many it covers
};

int width_of(Thing thing) {
  switch (thing) {
    case Thing::Tree: return 4;
    case Thing::Column: return 2;
    case Thing::BrokenColumn: return 2;
    case Thing::Ruin: return 5;
    case Thing::Bush: return 3;
  }
  return 1;
}

// Tall things reach above the woods: the hills behind them are level.
bool tall(Thing thing) {
  return thing == Thing::Tree || thing == Thing::Column || thing == Thing::BrokenColumn;
}

struct Cloud {
  int kind;    // 0 large, 1 medium, 2 small
  int column;
};

struct Stretch {
  int first;   // map columns first .. first + columns - 1
  int columns;
};

struct Layout {
  std::vector<Placed> things;
  std::vector<Cloud> clouds;
  std::vector<Stretch> brick_walls;   // the ground's face is masonry there
  std::vector<int> buried_rocks;      // columns of rocks in the soil
  std::vector<int> mountain;          // ridge heights at the columns' left edges, kWorldColumns + 1
  std::vector<int> hills;             // the same for the hills
};

constexpr int kCloudColumns[] = {7, 5, 3};
constexpr int kCloudRows[] = {3, 2, 2};
constexpr int kCloudTop[] = {0, 2, 3};  // in map rows

std::vector<int> mountain_ridge(Rng& rng) {
  std::vector<int> h(kWorldColumns + 1, kMountainValley);
  int c = 0;
  while (c < kWorldColumns - 24) {
    // One mountain: up to a peak, maybe a shoulder, down to the valley.
    const int peak = 48 + 4 * rng.range(0, 3);
    const int up = 4 * rng.range(1, 2);
    const int down = 4 * rng.range(1, 2);
    int y = kMountainValley;
    auto go_to = [&](int target, int step) {
      while (y != target && c < kWorldColumns - 1) {
        y += y > target ? -std::min(step, y - target) : std::min(step, target - y);
        h[++c] = y;
      }
    };
    go_to(peak, up);
    if (rng.chance(0.4)) h[++c] = y;  // a level top
    if (rng.chance(0.35)) {
      go_to(std::min(kMountainValley - 4, peak + 12), down);
      go_to(peak + 4 * rng.range(0, 2), up);
    }
    go_to(kMountainValley, down);
    // Foothills between the mountains.
    const int bumps = rng.range(0, 2);
    for (int k = 0; k < bumps && c + 2 <= kWorldColumns; ++k) {
      h[++c] = kMountainValley - 4;
      h[++c] = kMountainValley;
    }
  }
  // Foothills up to the loop's end, where the first mountain rises again.
  while (c + 3 <= kWorldColumns) {
    h[++c] = kMountainValley - 4;
    h[++c] = kMountainValley;
    h[++c] = kMountainValley;
  }
  for (++c; c <= kWorldColumns; ++c) h[c] = kMountainValley;
  return h;
}

// Gentle hills, level at kHillFlat behind every tall thing and where the
// loop closes.
std::vector<int> hill_ridge(Rng& rng, const std::vector<Placed>& things) {
  std::vector<bool> level(kWorldColumns + 1, false);
  level[0] = level[kWorldColumns] = true;
  for (const Placed& p : things)
    if (tall(p.thing))
      for (int c = p.column - 1; c <= p.column + p.columns + 1; ++c) level[wrap(c, kWorldColumns)] = true;
  std::vector<int> h(kWorldColumns + 1, kHillFlat);
  for (int c = 1; c < kWorldColumns; ++c) {
    if (level[c]) continue;
    int next_level = c + 1;
    while (!level[next_level]) ++next_level;
    int y = std::clamp(h[c - 1] + 4 * rng.range(-1, 1), kHillHighest, kHillLowest);
    // Each step moves 4 pixels at most: keep the next level stretch within reach.
    if (std::abs(y - kHillFlat) / 4 > next_level - c) y = h[c - 1] + (h[c - 1] > kHillFlat ? -4 : 4);
    h[c] = y;
  }
  return h;
}

Layout plan_world() {
  Layout layout;
  Rng rng(0x0ACADu);
  // Countryside with trees and bushes, then the ruins of a town standing on
  // its old masonry, by turns. Things stand on multiples of 4 columns, so
  // that the woods and the textures behind each are the same wherever it is.
  bool ruins = false;
  for (int c = 0; c < kWorldColumns; ruins = !ruins) {
    const int length = std::min(kWorldColumns - c, 4 * (ruins ? rng.range(6, 8) : rng.range(11, 16)));
    const int end = c + length;
    if (ruins) layout.brick_walls.push_back({c, length});
    for (int k = c + 4; k < end - 4;) {
      Thing thing;
      if (ruins) {
        static constexpr Thing kRuins[] = {Thing::Column, Thing::BrokenColumn, Thing::Column, Thing::Ruin};
        thing = kRuins[rng.range(0, 3)];
      } else {
        thing = rng.chance(0.6) ? Thing::Tree : Thing::Bush;
      }
      const int columns = width_of(thing);
      if (k + columns > end - 4) break;
      layout.things.push_back({thing, k, columns});
      k += (columns + 3) / 4 * 4 + 4 * (ruins ? rng.range(0, 1) : rng.range(1, 3));
    }
    c = end;
  }
  for (int k = 0; k < kWorldColumns; k += 4)
    if (rng.chance(0.3)) {
      bool under_bricks = false;
      for (const Stretch& s : layout.brick_walls) under_bricks |= k + 2 > s.first && k < s.first + s.columns;
      if (!under_bricks) layout.buried_rocks.push_back(k);
    }
  int c = 2;
  while (c < kWorldColumns - 8) {
    const int kind = rng.range(0, 2);
    if (c + kCloudColumns[kind] > kWorldColumns - 1) break;
    layout.clouds.push_back({kind, c});
    c += kCloudColumns[kind] + rng.range(3, 12);
  }
  layout.mountain = mountain_ridge(rng);
  layout.hills = hill_ridge(rng, layout.things);
  return layout;
}

// ---- Pictures of single things (colour 0 transparent) ----

struct Blob {
  double x, y, r;
};

// A union of discs lit from the upper left: how far inside the union the
// point lies (negative outside), and the normal of the disc it lies most inside.
double inside(const std::vector<Blob>& blobs, double x, double y, double& nx, double& ny) {
  double best = -1e9;
  for (const Blob& b : blobs) {
    const double d = std::hypot(x - b.x, y - b.y);
    if (b.r - d > best) {
      best = b.r - d;
      nx = (x - b.x) / b.r;
      ny = (y - b.y) / b.r;
    }
  }
  return best;
}

double light(double nx, double ny) { return -(nx * 0.55 + ny * 0.83); }

IndexedImage cloud_picture(int kind) {
  const int w = kCloudColumns[kind] * kTile;
  const int h = kCloudRows[kind] * kTile;
  std::vector<Blob> blobs;
  const double base = h - 2.5;
  if (kind == 0) {
    blobs = {{10, base - 4, 7}, {20, base - 9, 10}, {32, base - 12, 11}, {43, base - 7, 8}, {50, base - 3, 5}};
  } else if (kind == 1) {
    blobs = {{8, base - 3, 5.5}, {17, base - 7, 7.5}, {27, base - 6, 7}, {34, base - 2, 4.5}};
  } else {
    blobs = {{7, base - 3, 4.5}, {13, base - 6, 6.5}, {19, base - 3, 4}};
  }
  IndexedImage picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double nx = 0, ny = 0;
      const double in = inside(blobs, x + 0.5, y + 0.5, nx, ny);
      if (in < 0 || y + 0.5 > base + 1.5) continue;
      const double underside = clamp01((y - (base - 4)) / 5.0);
      double t = 0.62 + 0.38 * light(nx, ny) - 0.35 * underside;
      if (in < 1.0) t -= 0.12;  // a soft rim
      picture.set(x, y, colour::kCloud.dither(t, x, y));
    }
  return picture;
}

IndexedImage tree_picture() {
  const int w = 32, h = 40;
  IndexedImage picture(w, h);
  // Trunk first, the crown over it.
  for (int y = 18; y < h; ++y) {
    const int spread = y > h - 4 ? (y - (h - 4)) : 0;  // roots
    for (int x = 13 - spread; x <= 18 + spread; ++x) {
      const double t = 0.25 + 0.55 * clamp01((18 + spread - x) / (6.0 + 2 * spread)) * 0.9 +
                       (noise(x, y, 7) - 0.5) * 0.25;
      picture.set(x, y, colour::kBark.dither(t, x, y));
    }
  }
  const std::vector<Blob> crown = {{9, 17, 8}, {16, 11, 9}, {23, 16, 8.5}, {12, 22, 7}, {21, 22, 7.5}, {16, 18, 8}};
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < w; ++x) {
      double nx = 0, ny = 0;
      const double in = inside(crown, x + 0.5, y + 0.5, nx, ny);
      if (in < 0) continue;
      double t = 0.45 + 0.45 * light(nx, ny) + (noise(x / 2, y / 2, 11) - 0.5) * 0.3;
      if (in < 1.0) t = 0.05;  // outline
      picture.set(x, y, colour::kLeaf.dither(t, x, y));
    }
  return picture;
}

IndexedImage column_picture(bool broken) {
  const int w = 16, h = 40;
  IndexedImage picture(w, h);
  const int top = broken ? 18 : 0;
  for (int y = top; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool capital = !broken && y < 6;
      const bool base = y >= h - 6;
      int left = 3, right = 12;  // the shaft
      if (capital) {
        left = y < 2 ? 0 : 1;
        right = y < 2 ? 15 : 14;
      } else if (base) {
        left = y >= h - 3 ? 0 : 1;
        right = y >= h - 3 ? 15 : 14;
      }
      if (x < left || x > right) continue;
      // A broken top: jagged, lower to the right.
      if (broken && !base && y < top + 2 + (x * 3) % 5 + x / 3) continue;
      double t = 0.85 - 0.6 * (x - left) / std::max(1, right - left);
      if (!capital && !base && (x == 5 || x == 8 || x == 11)) t -= 0.25;  // fluting
      if ((capital || base) && (y == 2 || y == h - 3 || y == h - 6)) t -= 0.2;
      if (x == left || x == right) t -= 0.15;
      t += (noise(x, y, 3) - 0.5) * 0.12;
      picture.set(x, y, colour::kMarble.dither(t, x, y));
    }
  return picture;
}

// Bricks 8 pixels long and 4 high, every other row offset by half a brick.
uint8_t brick_colour(int x, int y, uint32_t seed) {
  const int row = y >> 2;
  const int bx = (x + (row & 1) * 4) >> 3;
  const int u = (x + (row & 1) * 4) & 7;
  const int v = y & 3;
  if (u == 7 || v == 3) return colour::kStone.at(v == 3 && u == 7 ? 3 : 4);  // mortar
  const double tint = noise(bx, row, seed) * 0.35;
  const double t = 0.35 + tint + (v == 0 ? 0.22 : 0.0) + (u == 0 ? 0.1 : 0.0) + (noise(x, y, seed + 1) - 0.5) * 0.12;
  return colour::kBrick.dither(t, x, y);
}

IndexedImage ruin_picture() {
  const int w = 40, h = 20;
  IndexedImage picture(w, h);
  for (int x = 0; x < w; ++x) {
    // A broken top edge: high at the left, crumbling to the right.
    const int top = static_cast<int>(2 + 10.0 * x / w + 3 * std::sin(x * 0.7) * (x > 10)) / 2 * 2;
    for (int y = std::max(0, top); y < h; ++y) picture.set(x, y, brick_colour(x, y, 21));
  }
  return picture;
}

IndexedImage bush_picture() {
  const int w = 24, h = 12;
  IndexedImage picture(w, h);
  const std::vector<Blob> blobs = {{6, 8, 5.5}, {12, 5.5, 6.5}, {18, 8, 5.5}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double nx = 0, ny = 0;
      const double in = inside(blobs, x + 0.5, y + 0.5, nx, ny);
      if (in < 0) continue;
      double t = 0.5 + 0.4 * light(nx, ny) + (noise(x, y, 13) - 0.5) * 0.25;
      if (in < 1.0) t = 0.1;
      uint8_t c = colour::kLeaf.dither(t, x, y);
      if (in > 2.0 && hash(x, y, 17) % 23 == 0) c = colour::kFlowerRed;  // berries
      picture.set(x, y, c);
    }
  return picture;
}

IndexedImage boulder_picture(int size, uint32_t seed) {
  IndexedImage picture(size, size);
  const double r = size / 2.0 - 0.5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5 - size / 2.0) / r;
      const double dy = (y + 0.5 - size / 2.0) / (r * 0.85);
      const double d = dx * dx + dy * dy + (noise(x, y, seed) - 0.5) * 0.12;
      if (d > 1.0) continue;
      double t = 0.55 + 0.4 * -(dx * 0.6 + dy * 0.8) + (noise(x / 2, y / 2, seed + 2) - 0.5) * 0.3;
      if (d > 0.82) t -= 0.3;
      picture.set(x, y, colour::kStone.dither(t, x, y));
    }
  return picture;
}

// ---- The layers ----

void paint_sky(Painter& p) {
  for (int y = 0; y < kSkyBottom; ++y) {
    const double t = std::pow(y / static_cast<double>(kSkyBottom), 0.85);
    for (int x = 0; x < kWorldWidth; ++x) p.put(x, y, colour::kSky.dither(t, x, y));
  }
}

void paint_clouds(Painter& p, const Layout& layout) {
  const IndexedImage pictures[] = {cloud_picture(0), cloud_picture(1), cloud_picture(2)};
  for (const Cloud& cloud : layout.clouds)
    p.stamp(pictures[cloud.kind], cloud.column * kTile, kCloudTop[cloud.kind] * kTile);
}

// A ridge's jag: -1, 0 or 1, the same wherever the column's two heights are.
int jag(int u, int left, int right, uint32_t seed) { return static_cast<int>(hash(u, left * 131 + right, seed) % 3) - 1; }

void paint_mountains(Painter& p, const Layout& layout) {
  for (int c = 0; c < kWorldColumns; ++c) {
    const int left = layout.mountain[c];
    const int right = layout.mountain[c + 1];
    const int facing = right < left ? 1 : (right > left ? -1 : 0);  // rising to the right faces the light
    for (int u = 0; u < kTile; ++u) {
      const int x = c * kTile + u;
      const double ridge = left + (right - left) * (u + 0.5) / kTile + jag(u, left, right, 1);
      const int snow = ridge < kSnowLine ? 2 + (kSnowLine - static_cast<int>(ridge)) / 3 + jag(u, left, right, 2) : 0;
      for (int y = static_cast<int>(std::ceil(ridge)); y < kWoodsTop + 8; ++y) {
        const double depth = y - ridge;
        if (depth < snow) {
          p.put(x, y, colour::kSnow.at(facing > 0 ? 2 : (facing == 0 ? 1 : 0)));
          continue;
        }
        // Haze thickens towards the foot; the faces turned to the light stay
        // light down to where the haze takes over, the others dark.
        const double haze = 0.3 + 0.55 * clamp01((y - 44.0) / 70.0);
        const double face = 0.16 * clamp01((kMountainFoot - y) / 8.0) + 0.14 * std::max(0.0, 1.0 - depth / kMountainShade);
        const double t = haze + facing * face;
        p.put(x, y, colour::kMountain.dither(t, x, y));
      }
    }
  }
}

void paint_hills(Painter& p, const Layout& layout) {
  for (int c = 0; c < kWorldColumns; ++c) {
    const int left = layout.hills[c];
    const int right = layout.hills[c + 1];
    const int facing = right < left ? 1 : (right > left ? -1 : 0);
    for (int u = 0; u < kTile; ++u) {
      const int x = c * kTile + u;
      const double ridge = left + (right - left) * smoothstep((u + 0.5) / kTile);
      for (int y = static_cast<int>(std::ceil(ridge)); y < kGround; ++y) {
        const double depth = y - ridge;
        double t = 0.78 - 0.5 * clamp01((y - kHillHighest) / 30.0) + facing * 0.14 * std::max(0.0, 1.0 - depth / 6);
        if (depth < 1.0) t += 0.12;  // the crest catches the light
        if (noise(wrap(x, kTile), y, 9) < 0.07) t -= 0.2;
        p.put(x, y, colour::kHill.dither(t, x, y));
      }
    }
  }
}

void paint_woods(Painter& p) {
  for (int x = 0; x < kWorldWidth; ++x) {
    const int u = wrap(x, kTexturePeriod);
    const double centre = u < 16 ? 8 : 24;
    const double height = u < 16 ? 7.5 : 5.5;
    const double dx = (u + 0.5 - centre) / 8.0;
    const int top = static_cast<int>(std::lround(kWoodsTop + 8 - height * std::sqrt(std::max(0.0, 1 - dx * dx))));
    for (int y = top; y < kGround; ++y) {
      double t = 0.62 - 0.45 * (y - kWoodsTop) / 16.0 + (noise(u, y, 19) - 0.5) * 0.2;
      if (y - top < 2) t += 0.2 * (dx < 0.2 ? 1 : 0.5);
      p.put(x, y, colour::kForest.dither(t, x, y));
    }
  }
}

// A layer of stones of every size, packed in soil: the cells of points
// scattered over a 32 x 16 pattern that repeats. u, v: the place in it.
uint8_t stone_layer(int u, int v, int x, int y) {
  struct Seed {
    double x, y;
  };
  static const std::vector<Seed> seeds = [] {
    std::vector<Seed> out;
    for (int k = 0; k < 7; ++k)
      out.push_back({noise(k, 0, 89) * kTexturePeriod, noise(k, 1, 89) * kStoneLayerRows});
    return out;
  }();
  double nearest = 1e9, second = 1e9;
  size_t which = 0;
  double dx_near = 0, dy_near = 0;
  for (size_t k = 0; k < seeds.size(); ++k)
    for (int ox = -1; ox <= 1; ++ox)
      for (int oy = -1; oy <= 1; ++oy) {
        const double dx = u + 0.5 - (seeds[k].x + ox * kTexturePeriod);
        const double dy = (v + 0.5 - (seeds[k].y + oy * kStoneLayerRows)) * 1.3;
        const double d = std::hypot(dx, dy);
        if (d < nearest) {
          second = nearest;
          nearest = d;
          which = k;
          dx_near = dx;
          dy_near = dy;
        } else if (d < second) {
          second = d;
        }
      }
  const double edge = second - nearest;
  if (edge < 1.3) return colour::kDirt.at(edge < 0.6 ? 0 : 1);
  const double t = 0.3 + noise(static_cast<int>(which), 2, 89) * 0.35 - (dx_near * 0.05 + dy_near * 0.07) +
                   (edge < 2.4 ? -0.12 : 0.0) + (noise(u, v, 97) - 0.5) * 0.1;
  return colour::kStone.dither(t, x, y);
}

void paint_ground(Painter& p) {
  for (int x = 0; x < kWorldWidth; ++x) {
    const int u = wrap(x, kTexturePeriod);
    // Blades of grass in front of the woods.
    const int blade = hash(u, 0, 23) % 5 == 0 ? 1 + static_cast<int>(hash(u, 1, 23) % 4) : 0;
    for (int y = kGround - blade; y < kGround; ++y) p.put(x, y, colour::kGrass.at(5 + (kGround - y) % 2));
    // The turf, and tufts of it hanging into the soil.
    const int drip = static_cast<int>(hash(u, 2, 23) % 5);
    for (int y = kGround; y < kTopsoil + drip; ++y) {
      const double t = 0.85 - 0.6 * (y - kGround) / 10.0 + (noise(u, y, 29) - 0.5) * 0.3;
      p.put(x, y, colour::kGrass.dither(t, x, y));
    }
    for (int y = kTopsoil + drip; y < kWorldHeight; ++y) {
      uint8_t c;
      if (y < kCobbles) {
        double t = 0.55 - 0.2 * (y - kTopsoil) / 16.0 + (noise(u, y, 31) - 0.5) * 0.35;
        if (hash(u, y, 37) % 29 == 0) t += 0.4;  // a pebble
        c = colour::kDirt.dither(t, x, y);
      } else if (y < kDeepSoil) {
        c = stone_layer(u, y - kCobbles, x, y);
      } else if (y < kBedrock) {
        const int v = wrap(x, kTexturePeriod / 2);
        double t = 0.32 - 0.2 * (y - kDeepSoil) / 16.0 + (noise(v, y, 43) - 0.5) * 0.3;
        if (hash(v, y, 47) % 31 == 0) t += 0.35;
        c = colour::kDirt.dither(t, x, y);
      } else {
        c = colour::kStone.dither(0.12 + (noise(wrap(x, kTile), wrap(y, kTile), 53) - 0.5) * 0.2, x, y);
      }
      p.put(x, y, c);
    }
  }
}

void paint_masonry(Painter& p, const Layout& layout) {
  for (const Stretch& s : layout.brick_walls)
    for (int x = s.first * kTile; x < (s.first + s.columns) * kTile; ++x)
      for (int y = kTopsoil; y < kBedrock; ++y) {
        const int u = wrap(x, kTexturePeriod);
        // A row of capstones under the turf, then bricks.
        if (y < kTopsoil + 4) {
          const bool joint = (u & 15) == 15 || y == kTopsoil + 3;
          p.put(x, y, joint ? colour::kStone.at(3) : colour::kStone.dither(0.75 - (y - kTopsoil) * 0.12, x, y));
        } else {
          p.put(x, y, brick_colour(u, y, 59));
        }
      }
}

void paint_things(Painter& p, const Layout& layout) {
  const IndexedImage tree = tree_picture();
  const IndexedImage column = column_picture(false);
  const IndexedImage broken = column_picture(true);
  const IndexedImage ruin = ruin_picture();
  const IndexedImage bush = bush_picture();
  for (const Placed& t : layout.things) {
    const int x = t.column * kTile;
    switch (t.thing) {
      case Thing::Tree: p.stamp(tree, x, kGround - tree.height()); break;
      case Thing::Column: p.stamp(column, x, kGround - column.height()); break;
      case Thing::BrokenColumn:
        p.stamp(broken, x, kGround - broken.height());
        p.stamp(boulder_picture(8, 67), x + 16, kGround - 6);  // a fallen piece
        break;
      case Thing::Ruin: p.stamp(ruin, x, kGround - ruin.height()); break;
      case Thing::Bush: p.stamp(bush, x, kGround - bush.height() + 1); break;
    }
  }
  const IndexedImage rocks[] = {boulder_picture(12, 71), boulder_picture(9, 73)};
  for (size_t k = 0; k < layout.buried_rocks.size(); ++k) {
    const int x = layout.buried_rocks[k] * kTile;
    if (k % 2 == 0)
      p.stamp(rocks[0], x + 2, kTopsoil + 4);
    else
      p.stamp(rocks[1], x + 3, kDeepSoil + 3);
  }
}

void paint_flowers(Painter& p, const Layout& layout) {
  // Flowers in the turf, on a few columns that nothing stands on.
  static constexpr uint8_t kColours[] = {colour::kFlowerRed, colour::kFlowerYellow, colour::kFlowerWhite};
  for (int c = 0; c < kWorldColumns; c += 4) {
    bool taken = false;
    for (const Placed& t : layout.things) taken |= c + 4 > t.column && c < t.column + t.columns;
    if (taken || hash(c, 0, 79) % 3 != 0) continue;
    for (int k = 0; k < 3; ++k) {
      const int x = c * kTile + 3 + k * 9;
      const int y = kGround + 1 + static_cast<int>(hash(k, 1, 83) % 3);
      p.put(x, y - 1, colour::kGrass.at(2));
      p.put(x, y, kColours[k]);
      p.put(x - 1, y - 1, kColours[k]);
      p.put(x + 1, y - 1, kColours[k]);
      p.put(x, y - 2, kColours[k]);
      p.put(x, y - 1, colour::kFlowerYellow);
    }
  }
}

}  // namespace

IndexedImage render_world(int shift) {
  const Layout layout = plan_world();
  Painter p(shift);
  paint_sky(p);
  paint_clouds(p, layout);
  paint_mountains(p, layout);
  paint_hills(p, layout);
  paint_woods(p);
  paint_ground(p);
  paint_masonry(p, layout);
  paint_things(p, layout);
  paint_flowers(p, layout);
  return p.take();
}

TileMap build_world_map() {
  const IndexedImage world = render_world(0);
  TileMap map;
  map.columns = kWorldColumns;
  map.rows = kWorldRows;
  map.cells.resize(static_cast<size_t>(kWorldColumns) * kWorldRows);
  std::map<std::vector<uint8_t>, uint16_t> known;
  for (int r = 0; r < kWorldRows; ++r)
    for (int c = 0; c < kWorldColumns; ++c) {
      IndexedImage tile = world.crop(c * kTile, r * kTile, kTile, kTile);
      auto [it, added] = known.try_emplace(tile.pixels(), static_cast<uint16_t>(map.tiles.size()));
      if (added) {
        if (map.tiles.size() == kCellTiles)
          throw std::runtime_error("the world needs more than " + std::to_string(kCellTiles) + " tiles");
        map.tiles.push_back(std::move(tile));
      }
      map.cells[static_cast<size_t>(r) * kWorldColumns + c] = it->second;
    }
  // Slots no cell names: the plain ground of the sheet.
  map.tiles.resize(kCellTiles, IndexedImage(kTile, kTile, colour::kSteel.at(1)));
  // The rest of the sheet: a line of gold, then the first stretch of the
  // world, map rows 5 to 21, as the tiles above build it.
  constexpr int kFirstSheetMapRow = 5;
  const int first_row = kCellTiles / kSheetColumns + 1;
  for (int t = kCellTiles; t < kSheetTiles; ++t) {
    const int sheet_row = t / kSheetColumns;
    const int sheet_column = t % kSheetColumns;
    if (sheet_row < first_row + 1) {
      IndexedImage tile(kTile, kTile, colour::kSteel.at(1));
      if (sheet_row == first_row) tile.fill_rect(0, 3, kTile, 2, colour::kGold.at(3));
      map.tiles.push_back(tile);
      continue;
    }
    const int map_row = sheet_row - (first_row + 1) + kFirstSheetMapRow;
    map.tiles.push_back(map.tiles[map.cells[static_cast<size_t>(map_row) * kWorldColumns + sheet_column]]);
  }
  return map;
}

IndexedImage map_picture(const TileMap& map) {
  IndexedImage picture(map.columns * kTile, map.rows * kTile);
  for (int r = 0; r < map.rows; ++r)
    for (int c = 0; c < map.columns; ++c)
      picture.paste(map.tiles[map.cells[static_cast<size_t>(r) * map.columns + c]], c * kTile, r * kTile, false);
  return picture;
}

IndexedImage tile_sheet(const TileMap& map) {
  IndexedImage sheet(kSheetColumns * kTile, kSheetRows * kTile);
  for (int t = 0; t < kSheetTiles; ++t)
    sheet.paste(map.tiles[t], (t % kSheetColumns) * kTile, (t / kSheetColumns) * kTile, false);
  return sheet;
}

}  // namespace art
