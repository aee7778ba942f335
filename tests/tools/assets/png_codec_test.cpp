// PNG pictures of every kind libpng writes, read as the converter takes them,
// and damaged or hostile files refused with a reason.
#include "tools/assets/png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/tools/assets/assets_fixture.h"

namespace assets {
namespace {

using testing::png_file;
using testing::PngShape;

PngPicture decoded(const std::vector<uint8_t>& file) {
  PngPicture picture;
  std::string error;
  EXPECT_TRUE(decode_png(file.data(), file.size(), picture, error)) << error;
  return picture;
}

TEST(PngCodec, IndexedPicturesKeepIndicesAndColourMapWithAlpha) {
  const std::vector<Rgba> map = {{10, 20, 30, 255}, {200, 100, 0, 0}, {1, 2, 3, 128}};
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
  const PngPicture p = decoded(encode_indexed_png(3, 2, indices, map));
  ASSERT_TRUE(p.indexed);
  EXPECT_EQ(p.indices, indices);
  EXPECT_EQ(p.colour_map, map);
  EXPECT_EQ(p.pixels[1], map[1]);
}

// Low depths unpacked, interlacing undone, 16 bits cut to 8, grey made RGB,
// a grey tRNS made alpha: each picture gives the same RGBA.
TEST(PngCodec, EveryColourTypeDepthAndInterlacingGivesItsRgba) {
  const int w = 5, h = 3;
  std::vector<std::vector<uint8_t>> grey16(h), grey2(h), rgb16(h), indexed4(h);
  std::vector<Rgba> expected;
  for (int y = 0; y < h; ++y) {
    grey2[y].assign(2, 0);
    indexed4[y].assign(3, 0);
    for (int x = 0; x < w; ++x) {
      const int level = (x + y) % 4;  // 2-bit grey
      const uint8_t eight = static_cast<uint8_t>(level * 85);
      expected.push_back({eight, eight, eight, 255});
      grey16[y].insert(grey16[y].end(), {eight, eight});
      rgb16[y].insert(rgb16[y].end(), {eight, 0, eight, 0, eight, 0});
      grey2[y][x / 4] |= static_cast<uint8_t>(level << (6 - 2 * (x % 4)));
      indexed4[y][x / 2] |= static_cast<uint8_t>(level << (x % 2 ? 0 : 4));
    }
  }
  std::vector<png_color> palette;
  for (int i = 0; i < 4; ++i) palette.push_back(png_color{uint8_t(i * 85), uint8_t(i * 85), uint8_t(i * 85)});
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    EXPECT_EQ(decoded(png_file({w, h, PNG_COLOR_TYPE_GRAY, 16, interlaced}, grey16)).pixels, expected);
    EXPECT_EQ(decoded(png_file({w, h, PNG_COLOR_TYPE_GRAY, 2, interlaced}, grey2)).pixels, expected);
    EXPECT_EQ(decoded(png_file({w, h, PNG_COLOR_TYPE_RGB, 16, interlaced}, rgb16)).pixels, expected);
    const PngPicture four = decoded(png_file({w, h, PNG_COLOR_TYPE_PALETTE, 4, interlaced, palette}, indexed4));
    EXPECT_EQ(four.pixels, expected);
    ASSERT_EQ(four.indices.size(), size_t(w * h));
    EXPECT_EQ(four.indices[1], 1);
  }
}

TEST(PngCodec, DamagedAndHostileFilesAreRefusedWithAReason) {
  const std::vector<uint8_t> good = encode_rgb_png(40, 30, std::vector<uint8_t>(40 * 30 * 3, 7));
  PngPicture p;
  std::string error;
  // Cut anywhere: refused, never read past the end.
  for (size_t length = 0; length < good.size(); length += 7) {
    EXPECT_FALSE(decode_png(good.data(), length, p, error)) << length;
    EXPECT_FALSE(error.empty());
  }
  const std::string text = "GIF89a not a png";
  EXPECT_FALSE(decode_png(reinterpret_cast<const uint8_t*>(text.data()), text.size(), p, error));
  EXPECT_EQ(error, "not a PNG file");
  // Headers (with their checksums right) asking for more pixels than the
  // converter takes: refused before any of them is allocated, saying the size.
  const struct {
    uint32_t width, height;
    std::string said;
  } sizes[] = {
      {100000, 100000, "the picture is 100000 x 100000 pixels; the converter takes at most 16384 on a side"},
      {0x7FFFFFFF, 1, "the picture is 2147483647 x 1 pixels"},
      {16385, 1, "the picture is 16385 x 1 pixels"},
      {4097, 4097, "the picture is 4097 x 4097 pixels"},
      {0, 30, "Invalid IHDR data"},
  };
  for (const auto& size : sizes) {
    std::vector<uint8_t> header = good;
    for (int i = 0; i < 4; ++i) {
      header[16 + i] = static_cast<uint8_t>(size.width >> (24 - 8 * i));
      header[20 + i] = static_cast<uint8_t>(size.height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, header.data() + 12, 17);  // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) header[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(decode_png(header.data(), header.size(), p, error));
    EXPECT_EQ(error.rfind(size.said, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace assets
