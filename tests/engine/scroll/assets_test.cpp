// The demo's own data files, as mkassets makes them and the build puts them
// in <build>/assets: the same bytes on every run, a map the scroller can
// show, and sprites that fit where the demo and its score board draw them.
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

#include "palette/palette.h"
#include "sprite/sprite.h"
#include "tests/engine/scroll/scroll_fixture.h"

namespace scroll_test {
namespace {

namespace fs = std::filesystem;

const fs::path kBuiltAssets = fs::path(UNCHAINED_BINARY_DIR) / "assets";
const fs::path kMkassets = fs::path(UNCHAINED_BINARY_DIR) / "bin" / "mkassets";

int run_mkassets(const std::string& arguments) {
  const std::string command = "'" + kMkassets.string() + "' " + arguments + " 2>/dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<uint8_t> palette_of(pc::FarPtr<uint8_t> buffer) {
  std::vector<uint8_t> out(768);
  pc::far_copy_out(out.data(), buffer, out.size());
  return out;
}

class Assets : public ScrollTest {};

TEST_F(Assets, GeneratingTwiceGivesTheSameBytesAsTheBuild) {
  ASSERT_TRUE(fs::exists(kMkassets)) << kMkassets << " has not been built";
  ASSERT_EQ(run_mkassets("first"), 0);
  ASSERT_EQ(run_mkassets("--preview second"), 0);
  for (const char* file : {"acad.map", "vorlan.spr"}) {
    const std::string bytes = contents(std::string("first/") + file);
    EXPECT_FALSE(bytes.empty()) << file;
    EXPECT_EQ(bytes, contents(std::string("second/") + file)) << file;
    EXPECT_EQ(bytes, contents((kBuiltAssets / file).string())) << file << " in the build is not up to date";
  }
  for (const char* preview : {"acad-tiles.png", "acad-map.png", "vorlan-sprites.png"}) {
    EXPECT_FALSE(fs::exists(fs::path("first") / preview)) << "written without --preview: " << preview;
    EXPECT_TRUE(fs::exists(fs::path("second") / preview)) << preview;
  }
}

TEST_F(Assets, CommandLineMistakesAreRefused) {
  ASSERT_TRUE(fs::exists(kMkassets));
  EXPECT_EQ(run_mkassets(""), 2);
  EXPECT_EQ(run_mkassets("one two"), 2);
  EXPECT_EQ(run_mkassets("--colour out"), 2);
  write_file("plain", "a file, not a directory");
  EXPECT_EQ(run_mkassets("plain"), 1);
}

TEST_F(Assets, MapIsAScrollableLoopOfTwentyFiveRows) {
  Scroll scroll;
  ::testing::internal::CaptureStdout();
  scroll.MemoryInit((kBuiltAssets / "acad.map").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Map.Name:ACAD\nMap.MapX:320, Map.MapY:25\nMap.TileSize:8\nMap.TileNumber:1000\n"
            "MAP BUFFER...... Ok\nTILE BUFFER..... Ok\n");
  EXPECT_EQ(scroll.MapY, 25u);
  EXPECT_EQ(scroll.DataOrder, 1000);
  // A cell names one of the first 256 tiles by its low byte; the high bytes are 0.
  for (uint32_t i = 0; i < scroll.MapX * scroll.MapY; ++i)
    ASSERT_EQ(scroll.MapDataBuf[static_cast<int32_t>(2 * i + 1)], 0) << "cell " << i;
  // The map's palette is what the DAC shows; in it the board's texts, drawn
  // in colour 115 on colour 0, stand out.
  const std::vector<uint8_t> palette = palette_of(Img_Pal.ptr());
  EXPECT_EQ(palette_of(Main_Pal.ptr()), palette);
  EXPECT_GE(palette[3 * 115] + palette[3 * 115 + 1] + palette[3 * 115 + 2] -
                (palette[0] + palette[1] + palette[2]),
            100);
  scroll.MemoryFree();
}

// Where the demo and the score board draw each sprite, and how much room
// that leaves it: entry, largest width, largest height.
struct Room {
  int entry;
  int16_t width;
  int16_t height;
};
constexpr Room kRoom[] = {
    {0, 42, 42},  // the block of the tile ring
    {1, 20, 20}, {2, 20, 20}, {3, 20, 20},                   // the moving sprite and its frames
    {4, 18, 9},   {5, 46, 9},  {6, 56, 9},  {11, 8, 9},      // the board's upper row, rows 4..12
    {7, 48, 7},   {8, 48, 7},  {9, 12, 7},                   // its lower row, 13..19
};

TEST_F(Assets, SpritesShareTheMapsPaletteFitTheirRoomAndAreEncodedWhereShorter) {
  Scroll scroll;
  ::testing::internal::CaptureStdout();
  scroll.MemoryInit((kBuiltAssets / "acad.map").c_str());
  ::testing::internal::GetCapturedStdout();
  const std::vector<uint8_t> map_palette = palette_of(Img_Pal.ptr());
  scroll.MemoryFree();

  const std::string file = (kBuiltAssets / "vorlan.spr").string();
  ASSERT_EQ(Spr_Number(file.c_str()), 15);
  sprites stored[15] = {};
  ASSERT_EQ(Load_Spr(0, 14, file.c_str(), stored), kLoaded);
  EXPECT_EQ(palette_of(Img_Pal.ptr()), map_palette);

  sprites raw[15] = {};
  ASSERT_EQ(Load_Spr(0, 14, file.c_str(), raw), kLoaded);
  Decode_Spr(0, 14, raw, 10);
  int encoded = 0;
  for (int i = 0; i < 15; ++i) {
    const uint16_t pixels = static_cast<uint16_t>(raw[i].x * raw[i].y);
    ASSERT_GT(pixels, 0) << "entry " << i;
    ASSERT_EQ(raw[i].size, pixels + 4) << "entry " << i;
    std::vector<uint8_t> image(pixels);
    pc::far_copy_out(image.data(), raw[i].image, pixels);
    std::vector<uint8_t> stream(pixels);
    const size_t length = rle::encode(image.data(), pixels, 0, stream.data(), stream.size());
    std::vector<uint8_t> kept(stored[i].size - 4u);
    pc::far_copy_out(kept.data(), stored[i].image, kept.size());
    if (length != 0) {
      ++encoded;
      EXPECT_EQ(kept, std::vector<uint8_t>(stream.begin(), stream.begin() + length)) << "entry " << i;
    } else {
      EXPECT_EQ(kept, image) << "entry " << i;
    }
  }
  EXPECT_GT(encoded, 0);
  for (const Room& room : kRoom) {
    EXPECT_LE(raw[room.entry].x, room.width) << "entry " << room.entry;
    EXPECT_LE(raw[room.entry].y, room.height) << "entry " << room.entry;
  }
  // The moving sprite has a shape: colour 0 around it, colours in it.
  for (int i = 1; i <= 3; ++i) {
    int transparent = 0;
    for (int p = 0; p < raw[i].x * raw[i].y; ++p) transparent += raw[i].image[p] == 0;
    EXPECT_GT(transparent, 0) << "entry " << i;
    EXPECT_LT(transparent, raw[i].x * raw[i].y * 3 / 4) << "entry " << i;
  }
  Free_Spr(0, 14, stored);
  Free_Spr(0, 14, raw);
}

}  // namespace
}  // namespace scroll_test
