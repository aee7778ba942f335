// The demo's world as mkassets draws it: an endless loop, shown exactly by
// its map of at most 256 tiles, and the sprites in the shared palette.
#include <gtest/gtest.h>

#include <set>

#include "tools/lib/pixel_art.h"
#include "tools/lib/sprite_art.h"
#include "tools/lib/world_art.h"

namespace art {
namespace {

// Every layer wraps round the loop: the world drawn cut half-way along is
// the same picture turned by half its width. A feature drawn without
// wrapping would be cut at the loop's end in one of the two.
TEST(World, LoopsRoundWithoutASeam) {
  const IndexedImage whole = render_world(0);
  const IndexedImage turned = render_world(kWorldWidth / 2);
  for (int y = 0; y < kWorldHeight; ++y)
    for (int x = 0; x < kWorldWidth; ++x)
      ASSERT_EQ(turned.at((x + kWorldWidth / 2) % kWorldWidth, y), whole.at(x, y)) << "x " << x << ", y " << y;
}

TEST(World, MapOfAtMost256TilesDrawsTheWorldExactly) {
  const TileMap map = build_world_map();
  ASSERT_EQ(map.columns, kWorldColumns);
  ASSERT_EQ(map.rows, 25);
  ASSERT_EQ(map.tiles.size(), static_cast<size_t>(kSheetTiles));
  std::set<uint16_t> named;
  for (uint16_t cell : map.cells) {
    ASSERT_LT(cell, kCellTiles);
    named.insert(cell);
  }
  // No tile is stored twice among those the cells name.
  std::set<std::vector<uint8_t>> different;
  for (uint16_t t : named) different.insert(map.tiles[t].pixels());
  EXPECT_EQ(different.size(), named.size());
  EXPECT_EQ(map_picture(map), render_world(0));
}

TEST(World, SheetHoldsTileTAtItsRowAndColumn) {
  const TileMap map = build_world_map();
  const IndexedImage sheet = tile_sheet(map);
  ASSERT_EQ(sheet.width(), 320);
  ASSERT_EQ(sheet.height(), 200);
  for (int t : {0, 1, 39, 40, 255, 256, 999})
    EXPECT_EQ(sheet.crop((t % 40) * 8, (t / 40) * 8, 8, 8), map.tiles[t]) << "tile " << t;
}

TEST(Sprites, FitTheBoardsRoomAndDrawInColoursOfThePalette) {
  const std::vector<IndexedImage> sprites = vorlan_sprites();
  ASSERT_EQ(sprites.size(), static_cast<size_t>(kSpriteCount));
  for (const Room& room : kBoardRoom) {
    EXPECT_LE(sprites[room.entry].width(), room.width) << "entry " << room.entry;
    EXPECT_LE(sprites[room.entry].height(), room.height) << "entry " << room.entry;
  }
  // Colours the palette leaves black would draw as holes: every colour a
  // sprite uses other than 0 is lit.
  const Palette& palette = asset_palette();
  for (size_t i = 0; i < sprites.size(); ++i)
    for (uint8_t c : sprites[i].pixels()) {
      if (c == colour::kTransparent) continue;
      ASSERT_GT(palette[3 * c] + palette[3 * c + 1] + palette[3 * c + 2], 0) << "entry " << i << ", colour " << +c;
    }
}

TEST(PixelArt, RampsDitherFlatAreasIntoEqualBlocks) {
  const Ramp ramp{10, 5};
  for (double t : {0.0, 0.3, 0.55, 1.0})
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(ramp.dither(t, x, y), ramp.dither(t, x + 8, y + 4));
        EXPECT_GE(ramp.dither(t, x, y), ramp.first);
        EXPECT_LE(ramp.dither(t, x, y), ramp.last());
      }
  EXPECT_EQ(ramp.dither(0.0, 1, 2), 10);
  EXPECT_EQ(ramp.dither(1.0, 3, 1), 14);
  EXPECT_EQ(ramp.dither(2.0, 0, 0), 14);
}

}  // namespace
}  // namespace art
