// The mosaic: blocks sampled at their top-left pixel and one pixel wider and
// taller than the step, the later block winning; block 0 and 1 as the plain
// draws; clipping; encoded and empty records.
#include <string>

#include "display/display.h"
#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

using sprite_test::pixel;

class Mosaic : public ImageFileTest {};

// Pixel (x, y) of a w x h sprite: distinct colours.
Bytes numbered(int16_t width, int16_t height) {
  Bytes out(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(10 + i);
  return out;
}

// The w x h screen area at (x, y) of page 0, a row of colours per line.
std::vector<Bytes> screen(int x, int y, int width, int height) {
  std::vector<Bytes> rows(height, Bytes(width));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) rows[r][c] = pixel(x + c, y + r);
  return rows;
}

void clear_page() { CBar(0, 0, 319, 199, 0); }

TEST_F(Mosaic, BlocksTakeTheirTopLeftPixelAndOverlapTheNextByOne) {
  // 4 x 4 with block 2: samples (0,0) = 10, (2,0) = 12, (0,2) = 18, (2,2) = 20.
  sprites record = make_record(4, 4, numbered(4, 4));
  for (const bool clipped : {false, true}) {
    clear_page();
    if (clipped) CMojaik(40, 30, &record, 2);
    else Mojaik(40, 30, &record, 2);
    const std::vector<Bytes> want = {
        {10, 10, 12, 12, 12, 0}, {10, 10, 12, 12, 12, 0}, {18, 18, 20, 20, 20, 0},
        {18, 18, 20, 20, 20, 0}, {18, 18, 20, 20, 20, 0}, {0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(screen(40, 30, 6, 6), want) << (clipped ? "CMojaik" : "Mojaik");
  }
  Free(&record);
}

TEST_F(Mosaic, LastBlocksReachBlockPixelsBeyondTheSprite) {
  struct Case {
    int16_t width, height;
    uint8_t block;
    uint8_t last_colour;  // of the block at the bottom right
    int reach;            // columns and rows covered from the sprite's corner
  };
  // 5 x 5 with block 4: samples at 0 and 4, covering 0..8. A block larger
  // than the sprite: one fill of pixel (0, 0), block + 1 square.
  for (const Case c : {Case{5, 5, 4, 10 + 24, 9}, Case{3, 2, 7, 10, 8}}) {
    sprites record = make_record(c.width, c.height, numbered(c.width, c.height));
    clear_page();
    Mojaik(100, 50, &record, c.block);
    EXPECT_EQ(pixel(100 + c.reach - 1, 50 + c.reach - 1), c.last_colour) << int{c.block};
    EXPECT_EQ(pixel(100 + c.reach, 50 + c.reach - 1), 0) << int{c.block};
    EXPECT_EQ(pixel(100 + c.reach - 1, 50 + c.reach), 0) << int{c.block};
    EXPECT_EQ(pixel(100, 50), 10) << int{c.block};
    Free(&record);
  }
}

TEST_F(Mosaic, BlockZeroAndOneDrawTheSpriteItself) {
  COPY_MODE = 0;  // colour 0 transparent, as Put_Spr draws it
  Bytes pixels = numbered(7, 5);
  pixels[3] = 0;
  sprites record = make_record(7, 5, pixels);
  CBar(0, 0, 319, 199, 3);
  Put_Spr(60, 70, &record, 0);
  const auto plain = screen(55, 65, 17, 15);
  for (const uint8_t block : {0, 1}) {
    for (const bool clipped : {false, true}) {
      CBar(0, 0, 319, 199, 3);
      if (clipped) CMojaik(60, 70, &record, block);
      else Mojaik(60, 70, &record, block);
      EXPECT_EQ(screen(55, 65, 17, 15), plain) << int{block} << clipped;
    }
  }
  Free(&record);
}

TEST_F(Mosaic, ClippedMosaicDrawsOnlyInsideTheWindow) {
  sprites record = make_record(6, 6, numbered(6, 6));
  clear_page();
  _XL = 12;
  _YL = 21;
  _XR = 14;
  _YR = 30;
  CMojaik(10, 20, &record, 3);
  // Samples at 0 and 3: blocks (10..13) and (13..16), rows (20..23), (23..26).
  const std::vector<Bytes> want = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 10, 13, 13, 0, 0, 0}, {0, 0, 10, 13, 13, 0, 0, 0},
      {0, 0, 28, 31, 31, 0, 0, 0}, {0, 0, 28, 31, 31, 0, 0, 0}, {0, 0, 28, 31, 31, 0, 0, 0},
      {0, 0, 28, 31, 31, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
  };
  EXPECT_EQ(screen(10, 20, 8, 8), want);

  // Blocks beyond x = 32767 do not wrap round into the window.
  _XL = 0;
  _YL = 0;
  _XR = 319;
  _YR = 199;
  clear_page();
  CMojaik(32763, 5, &record, 4);
  CMojaik(5, 32763, &record, 4);
  EXPECT_EQ(screen(0, 0, 320, 200), std::vector<Bytes>(200, Bytes(320, 0)));
  Free(&record);
}

TEST_F(Mosaic, EncodedRecordIsDrawnFromItsPixelsAndStaysEncoded) {
  Bytes pixels(12 * 6, 0x21);
  for (size_t i = 0; i < pixels.size(); i += 5) pixels[i] = static_cast<uint8_t>(i);
  sprites raw = make_record(12, 6, pixels);
  sprites encoded = make_record(12, 6, pixels);
  Incode_Data(&encoded);
  ASSERT_EQ(Get_Rle(&encoded), 1);
  const Bytes stream = image_of(encoded);
  for (const uint8_t block : {1, 3}) {
    for (const bool clipped : {false, true}) {
      clear_page();
      if (clipped) CMojaik(20, 20, &raw, block);
      else Mojaik(20, 20, &raw, block);
      const auto want = screen(20, 20, 16, 10);
      clear_page();
      if (clipped) CMojaik(20, 20, &encoded, block);
      else Mojaik(20, 20, &encoded, block);
      EXPECT_EQ(screen(20, 20, 16, 10), want) << int{block} << clipped;
    }
  }
  EXPECT_EQ(image_of(encoded), stream);
  Free(&raw);
  Free(&encoded);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Mosaic, RecordWithoutAWholePictureDrawsNothing) {
  sprites cleared;
  sprites no_image;
  no_image.x = 4;
  no_image.y = 4;
  no_image.size = 20;
  sprites cut = make_record(4, 4, {0xC5, 0x09}, 6);  // a stream of 5 of 16 pixels
  sprites flat = make_record(0, 4, {});
  for (const sprites* record : {&cleared, &no_image, &cut, &flat})
    for (const uint8_t block : {0, 1, 2, 200}) {
      clear_page();
      Mojaik(30, 30, record, block);
      CMojaik(30, 30, record, block);
      EXPECT_EQ(screen(28, 28, 210, 170), std::vector<Bytes>(170, Bytes(210, 0))) << int{block};
    }
  Free(&cut);
}

}  // namespace
}  // namespace imagefile_test
