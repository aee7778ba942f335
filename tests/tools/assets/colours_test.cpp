// DAC values and 8-bit colours, text palettes, and the reduction of pictures
// to one palette: exact where the colours fit, the transparent index kept out.
#include "tools/assets/colours.h"

#include <gtest/gtest.h>

#include <set>

namespace assets {
namespace {

// A colour can come from from_dac or from a plain shift that leaves the low two bits 0. The two
// differ at the top, 255 against 252 for 63, and to_dac must take both back to the same value.
TEST(Colours, DacValuesSurviveTheWayToEightBitsAndBack) {
  for (int v = 0; v < 64; ++v) {
    EXPECT_EQ(to_dac(from_dac(static_cast<uint8_t>(v))), v) << v;
    EXPECT_EQ(to_dac(static_cast<uint8_t>(v << 2)), v) << v;  // as PCX files and other programs write it
  }
  EXPECT_EQ(from_dac(63), 255);
  EXPECT_EQ(from_dac(1), 4);
}

// Opaque colours made from DAC values, so that a palette can hold them without rounding. Red and
// green alone tell them apart: red repeats after 64, when green moves on by 9. Colour 70 has the
// DAC values 6, 12 and 54. Green is 30 at index 255, well inside the range of 0 to 63.
std::vector<Rgba> distinct_colours(int count) {
  std::vector<Rgba> out;
  for (int i = 0; i < count; ++i)
    out.push_back(Rgba{from_dac(uint8_t(i % 64)), from_dac(uint8_t(i / 64 * 9 + 3)), from_dac(uint8_t(63 - i % 61)), 255});
  return out;
}

TEST(Colours, PicturesOfAtMost255ColoursComeOutExactAroundTheTransparentIndex) {
  std::vector<Rgba> a = distinct_colours(200), b = distinct_colours(255);
  // The colours of a are the first 200 of b, so both pictures together still need 255 entries,
  // which with the transparent index fill the palette. Entry 7 stays in the count because b shows
  // it opaque.
  a[7].a = 0;  // transparent, and kept out of the colours
  const Pixels pa{20, 10, &a}, pb{15, 17, &b};
  const Reduction r = choose_palette({pa, pb}, uint8_t{0});
  ASSERT_TRUE(r.exact);
  EXPECT_EQ(r.colours, 255);
  for (const Pixels& p : {pa, pb}) {
    const std::vector<uint8_t> indices = remap(p, r.palette, uint8_t{0}, false);
    for (size_t i = 0; i < indices.size(); ++i) {
      const Rgba& c = (*p.rgba)[i];
      if (c.a == 0) {
        EXPECT_EQ(indices[i], 0);
      } else {
        ASSERT_NE(indices[i], 0) << i;
        EXPECT_EQ(colour_of(r.palette, indices[i]), c) << i;
      }
    }
  }
  // 256 colours without a transparent index: every entry used, still exact.
  std::vector<Rgba> c = distinct_colours(256);
  const Reduction full = choose_palette({Pixels{16, 16, &c}}, std::nullopt);
  ASSERT_TRUE(full.exact);
  const std::vector<uint8_t> indices = remap(Pixels{16, 16, &c}, full.palette, std::nullopt, false);
  for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(colour_of(full.palette, indices[i]), c[i]);
}

TEST(Colours, MoreColoursAreQuantisedWithoutTheTransparentIndex) {
  // The 4096 colours all differ: blue changes every 16 pixels, and red differs within such a run.
  // Pixels whose number divides by 97 are transparent, 43 of them.
  std::vector<Rgba> noise;
  for (int i = 0; i < 4096; ++i)
    noise.push_back(Rgba{uint8_t(i * 37), uint8_t(i * 11 + (i >> 8)), uint8_t(i >> 4), uint8_t(i % 97 ? 255 : 0)});
  const Pixels p{64, 64, &noise};
  const Reduction r = choose_palette({p}, uint8_t{5});
  EXPECT_FALSE(r.exact);
  EXPECT_LE(r.colours, 255);
  // The upper bound leaves index 5 free for transparency; the lower one catches a reduction that
  // throws away far more colours than it must.
  EXPECT_GT(r.colours, 100);
  const std::vector<uint8_t> indices = remap(p, r.palette, uint8_t{5}, true);
  // The comparison holds both ways: a transparent pixel must get index 5, and an opaque one must
  // not, even with dithering on.
  for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i] == 5, noise[i].a == 0) << i;
}

TEST(Colours, DitheringMixesTheNearestColoursWherePlainMappingPicksOne) {
  // Bytes 3 to 5 are entry 1, the only white one; the rest of the palette stays black. White is
  // therefore counted by index 1, while black could come out under other indices.
  Palette black_white{};
  black_white[3] = black_white[4] = black_white[5] = 63;
  const std::vector<Rgba> grey(32 * 32, Rgba{128, 128, 128, 255});
  const Pixels p{32, 32, &grey};
  const std::vector<uint8_t> plain = remap(p, black_white, std::nullopt, false);
  EXPECT_EQ(std::set<uint8_t>(plain.begin(), plain.end()).size(), 1u);
  const std::vector<uint8_t> dithered = remap(p, black_white, std::nullopt, true);
  size_t white = 0;
  for (uint8_t i : dithered) white += i == 1;
  // Grey 128 is 128/255 of the way to white, about 0.502, so between 461 and 563 of the 1024
  // pixels may be white.
  EXPECT_NEAR(double(white) / dithered.size(), 0.5, 0.05);
}

// Steps of 7 modulo 64 reach every DAC value; entry 1 is 21, 28, 35. The colours repeat after 64
// entries, so a writer or reader that merged equal entries would fail the comparison.
Palette ramp() {
  Palette p{};
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 7) % 64);
  return p;
}

template <class Parse>
Palette parsed(Parse parse, const std::string& text) {
  // The parser is a template parameter so that one helper serves both formats. A failed parse is
  // reported without stopping, since a palette has to be returned.
  Palette p{};
  std::string error;
  EXPECT_TRUE(parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), p, error)) << error;
  return p;
}

TEST(Colours, TextPalettesRoundTripAndReadOtherWritersForms) {
  EXPECT_EQ(parsed(parse_gpl, format_gpl(ramp(), "ramp")), ramp());
  EXPECT_EQ(parsed(parse_jasc, format_jasc(ramp())), ramp());
  // GIMP's own layout with names and comments; JASC with LF endings and fewer colours.
  const Palette g = parsed(parse_gpl, "GIMP Palette\nName: x\nColumns: 4\n# a comment\n255   0   0\tRed\n  0 255 0\n");
  EXPECT_EQ(colour_of(g, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(colour_of(g, 1), (Rgba{0, 255, 0, 255}));
  // The text lists two colours; entries it does not reach are black.
  EXPECT_EQ(colour_of(g, 2), (Rgba{0, 0, 0, 255}));
  const Palette j = parsed(parse_jasc, "JASC-PAL\n0100\n2\n0 0 255\n252 252 252\n");
  EXPECT_EQ(colour_of(j, 0), (Rgba{0, 0, 255, 255}));
  // Byte 3 is the red of entry 1, where 252 becomes the DAC value 63.
  EXPECT_EQ(j[3], 63);
}

TEST(Colours, BadTextPalettesSayWhichLine) {
  struct Case {
    bool gimp;
    std::string text, expected;
  } cases[] = {
      {true, "not a palette\n", "first line"},
      {true, "GIMP Palette\n1 2 3\n1 2 300\n", "line 3"},
      {true, "GIMP Palette\n", "no colours"},
      {false, "JASC-PAL\n0100\n3\n1 2 3\n", "promises 3"},
      {false, "JASC-PAL\n0100\n257\n", "line 3"},
      {false, "JASC-PAL\n0100\n1\nred\n", "line 4"},
  };
  for (const Case& c : cases) {
    Palette p{};
    std::string error;
    const auto* data = reinterpret_cast<const uint8_t*>(c.text.data());
    EXPECT_FALSE(c.gimp ? parse_gpl(data, c.text.size(), p, error) : parse_jasc(data, c.text.size(), p, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string more = "GIMP Palette\n";
  // One colour line more than a palette holds.
  for (int i = 0; i < 257; ++i) more += "1 2 3\n";
  Palette p{};
  std::string error;
  EXPECT_FALSE(parse_gpl(reinterpret_cast<const uint8_t*>(more.data()), more.size(), p, error));
  EXPECT_NE(error.find("more than 256"), std::string::npos) << error;
}

TEST(Colours, SwatchesReadBackAsTheirPalette) {
  const Bytes png = swatch_png(ramp());
  PngPicture picture;
  std::string error;
  ASSERT_TRUE(decode_png(png.data(), png.size(), picture, error)) << error;
  Palette back{};
  ASSERT_TRUE(palette_from_png(picture, back, error));
  EXPECT_EQ(back, ramp());
  // The same swatch as RGB, twice the size: read at the squares' centres.
  picture.indexed = false;
  // Collected apart from picture.pixels, which the loop still reads. Halving x and y makes each
  // pixel a 2 x 2 block, and with indexed off the colours must come from the pixels and not from
  // the colour map.
  std::vector<Rgba> doubled;
  for (int y = 0; y < 2 * kSwatchSide; ++y)
    for (int x = 0; x < 2 * kSwatchSide; ++x) doubled.push_back(picture.pixels[size_t(y / 2) * kSwatchSide + x / 2]);
  picture.pixels = doubled;
  picture.width = picture.height = 2 * kSwatchSide;
  ASSERT_TRUE(palette_from_png(picture, back, error));
  EXPECT_EQ(back, ramp());
  // Only the width changes, so it no longer agrees with the pixels held, and the reader must
  // refuse the picture.
  picture.width = 100;
  EXPECT_FALSE(palette_from_png(picture, back, error));
}

}  // namespace
}  // namespace assets
