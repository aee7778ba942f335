// CEL and SED files: their layouts byte for byte, the unscaled palettes, the
// form each saver writes, and the files that do not load.
#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

using namespace std::string_literals;

// Builds CEL and SED files byte by byte with two helpers, feeds them to the loaders, and compares
// what the savers write with the same helpers, so one description of each layout serves both
// directions. The fixture's global palettes start as Main_Pal pattern(1) and Img_Pal pattern(2);
// files carry other seeds where a test must tell which buffer a load changed. Records own far
// memory that the tests free, so the closing heap checks can show a leak.
class CelSed : public ImageFileTest {};

// Words go low byte first, with data_size split over offsets 12 and 14. The s suffix keeps the
// zero byte in "\x08\x00", where a plain literal would end.
std::string cel_header(uint16_t width, uint16_t height, uint32_t data_size) {
  std::string h = word(0x9119) + word(width) + word(height) + word(0) + word(0) + "\x08\x00"s + word(data_size & 0xFFFF) +
                  word(static_cast<uint16_t>(data_size >> 16));
  h.resize(32, '\0');
  return h;
}

// The caller supplies size, normally the data length plus 4, so that a case can make it disagree
// with the data. Negative x and y are stored as two's complement words.
std::string sed_file(uint16_t size, int16_t x, int16_t y, const std::string& data, const Colours& palette) {
  return word(size) + word(static_cast<uint16_t>(x)) + word(static_cast<uint16_t>(y)) + data + text(palette);
}

TEST_F(CelSed, CelLoadsRawPixelsFromOffset800AndItsPaletteUnscaled) {
  // Pixels start at 32 + 768 = 800 and size becomes 6 pixels + 4 = 10; the bytes after the sixth
  // pixel must not matter.
  write_file("two.cel", cel_header(2, 3, 6) + text(pattern(7)) + "\x01\x02\x03\x04\x05\x06"s + "trailing");
  sprites record;
  ASSERT_EQ(Load_Cel("two", &record), kLoaded);
  EXPECT_EQ(record.size, 10);
  EXPECT_EQ(record.x, 2);
  EXPECT_EQ(record.y, 3);
  EXPECT_EQ(image_of(record), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(read_colours(Img_Pal.ptr()), pattern(7));
  EXPECT_EQ(read_colours(Main_Pal.ptr()), pattern(7));
  Free(&record);
}

TEST_F(CelSed, CelSaveWritesTheHeaderMainPalAndRawPixels) {
  Bytes pixels(200 * 200);
  // The period 251 does not match the row width of 200, so neighbouring rows differ, and values of
  // 0xC0 and above must go out without a run prefix.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251);
  sprites record = make_record(200, 200, pixels);
  Save_Cel("big", &record);
  const std::string file = contents("big.cel");
  ASSERT_EQ(file.size(), 800u + 40000);
  EXPECT_EQ(file.substr(12, 4), "\x40\x9C\x00\x00"s);
  EXPECT_EQ(file.substr(0, 32), cel_header(200, 200, 40000));
  EXPECT_EQ(file.substr(32, 768), text(pattern(1)));
  EXPECT_EQ(file.substr(800), text(pixels));
  Free(&record);
}

TEST_F(CelSed, CelSaveDecodesAnEncodedRecordForTheFileAndLeavesItEncoded) {
  sprites record = make_record(4, 2, {0xC8, 0x11}, 6);
  Save_Cel("enc.cel", &record);
  EXPECT_EQ(contents("enc.cel").substr(800), std::string(8, '\x11'));
  EXPECT_EQ(image_of(record), (Bytes{0xC8, 0x11}));
  EXPECT_EQ(record.size, 6);

  // One whose stream ends early, or with no image, is not written.
  write_file("keep.cel", "old");
  sprites cut = make_record(4, 2, {0xC3, 0x11}, 6);
  sprites no_image;
  no_image.x = 2;
  no_image.y = 2;
  no_image.size = 8;
  Save_Cel("keep.cel", &cut);
  Save_Cel("keep.cel", &no_image);
  EXPECT_EQ(contents("keep.cel"), "old");
  Free(&cut);
  Free(&record);
}

TEST_F(CelSed, SedSaveHoldsTheEncodedFormWhenShorterAndLoadsBack) {
  Bytes pixels(30 * 20, 0x33);
  // A distinct value at every 20th pixel leaves runs of 19 between them. Rows are 30 wide, so some
  // runs cross a row end, such as pixels 21 to 39. Values up to 29 need no prefix, so 20 pixels
  // take 3 bytes and the picture about 90 instead of 600.
  for (size_t i = 0; i < 30; ++i) pixels[i * 20] = static_cast<uint8_t>(i);
  sprites record = make_record(30, 20, pixels);
  Save_Sed("runs", &record);
  ASSERT_EQ(Get_Rle(&record), 1);  // encoded in place, runs across row ends
  const Bytes stream = image_of(record);
  EXPECT_EQ(contents("runs.sed"), sed_file(record.size, 30, 20, text(stream), pattern(1)));

  // Main_Pal is changed after the save, so finding pattern(1) in it again proves that the load put
  // it there.
  write_colours(Main_Pal.ptr(), pattern(3));
  sprites back;
  ASSERT_EQ(Load_Sed("runs", &back), kLoaded);
  EXPECT_EQ(back.x, 30);
  EXPECT_EQ(back.y, 20);
  EXPECT_EQ(image_of(back), stream);
  EXPECT_EQ(pixels_of(back), pixels);
  EXPECT_EQ(read_colours(Main_Pal.ptr()), pattern(1));
  Free(&back);
  Free(&record);

  // Noise that does not encode shorter is written raw.
  sprites noise = make_record(2, 2, {0x05, 0xC5, 0x05, 0xC5});
  Save_Sed("noise", &noise);
  EXPECT_EQ(contents("noise.sed"), sed_file(8, 2, 2, "\x05\xC5\x05\xC5", pattern(1)));
  Free(&noise);

  // A stream longer than its pixels is written whole, size - 4 bytes of it,
  // and loads back as its pixels.
  sprites longer = make_record(2, 1, {0xC1, 0x07, 0x09});
  // 0xC1 0x07 is a run of one and 0x09 stands for itself: 3 bytes for 2 pixels, hence size 7 where
  // raw pixels would give 6.
  Save_Sed("longer", &longer);
  EXPECT_EQ(contents("longer.sed"), sed_file(7, 2, 1, "\xC1\x07\x09", pattern(1)));
  EXPECT_EQ(image_of(longer), (Bytes{0xC1, 0x07, 0x09}));
  ASSERT_EQ(Load_Sed("longer", &back), kLoaded);
  EXPECT_EQ(pixels_of(back), (Bytes{0x07, 0x09}));
  Free(&back);
  Free(&longer);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(CelSed, SedEntryRulesOnLoading) {
  struct Case {
    const char* what;
    std::string file;
    int8_t status;
    uint16_t size = 0;
    Bytes held{};
  };
  const Colours pal = pattern(4);
  // In the negative case -2 x -1 is 2, which agrees with size 6, so the product alone would not
  // refuse it. 0x7FFF x 2 is 65534, above the 65531 pixels that a 16-bit size can count with its
  // extra 4. The overlong stream decodes to 2 pixels, so the record's size drops from 8 to 6.
  const Case cases[] = {
      {"raw", sed_file(8, 2, 2, "\x01\x02\x03\x04", pal), kLoaded, 8, {1, 2, 3, 4}},
      {"encoded", sed_file(6, 4, 2, "\xC8\x11", pal), kLoaded, 6, {0xC8, 0x11}},
      {"size 4: the empty record", sed_file(4, 3, 3, "", pal), kLoaded, 4, {}},
      {"a stream longer than its pixels, decoded", sed_file(8, 2, 1, "\xC1\xC5\xC1\xC6", pal), kLoaded, 6,
       {0xC5, 0xC6}},
      {"size below 4", sed_file(3, 1, 1, "", pal), kUnusableImage},
      {"size 0", sed_file(0, 1, 1, "", pal), kUnusableImage},
      {"a stream that ends before the last pixel", sed_file(6, 4, 2, "\xC7\x11", pal), kUnusableImage},
      {"data but no pixels", sed_file(6, 0, 2, "\x01\x02", pal), kUnusableImage},
      {"a negative width", sed_file(6, -2, -1, "\x01\x02", pal), kUnusableImage},
      {"over 65531 pixels", sed_file(6, 300, 300, "\xFF\x01", pal), kUnusableImage},
      {"data cut short", sed_file(8, 2, 2, "\x01\x02", Colours{}).substr(0, 10), kUnusableImage},
      {"palette cut short", sed_file(8, 2, 2, "\x01\x02\x03\x04", pal).substr(0, 700), kUnusableImage},
      {"only part of a header", "\x08\x00\x02"s, kUnusableImage},
      {"size 65535", sed_file(0xFFFF, 0x7FFF, 2, "\x01", pal), kUnusableImage},
  };
  for (const Case& c : cases) {
    write_file("e.sed", c.file);
    Untouched u = before();
    // The copy shares u.record's image. A successful load gives record a new image, so both are
    // freed; after a refusal the two still name one image, and only u.record is freed.
    sprites record = u.record;
    ASSERT_EQ(Load_Sed("e", &record), c.status) << c.what;
    if (c.status == kLoaded) {
      EXPECT_EQ(record.size, c.size) << c.what;
      EXPECT_EQ(image_of(record), c.held) << c.what;
      EXPECT_EQ(read_colours(Img_Pal.ptr()), pal) << c.what;
      Free(&record);  // the load does not free what the record held
    } else {
      expect_unchanged(u, record, c.what);
    }
    Free(&u.record);
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(CelSed, CelFilesThatDoNotHoldTheirPixelsAreRefused) {
  const std::string pal = text(pattern(4));
  struct Case {
    const char* what;
    std::string file;
  };
  // The height 0xFFFE is -2 as a signed word. The 320 x 240 file holds all its 76800 pixels, so it
  // is the limit that refuses it, not missing data.
  const Case cases[] = {
      {"pixels cut short", cel_header(3, 3, 9) + pal + "\x01\x02\x03\x04"s},
      {"palette cut short", cel_header(1, 1, 1) + pal.substr(0, 100)},
      {"a negative height", cel_header(2, 0xFFFE, 0) + pal + std::string(8, '\x01')},
      {"over 65531 pixels", cel_header(320, 240, 76800) + pal + std::string(76800, '\x01')},
      {"only part of a header", "\x19\x91\x02"s},
  };
  for (const Case& c : cases) {
    write_file("bad.cel", c.file);
    const Untouched u = before();
    sprites record = u.record;
    EXPECT_EQ(Load_Cel("bad", &record), kUnusableImage) << c.what;
    expect_unchanged(u, record, c.what);
    Free(&record);
  }
  // A picture without pixels is the empty record.
  write_file("none.cel", cel_header(5, 0, 0) + pal);
  sprites record;
  ASSERT_EQ(Load_Cel("none", &record), kLoaded);
  EXPECT_EQ(record.size, 4);
  EXPECT_EQ(record.x, 5);
  EXPECT_TRUE(record.image.is_null());
}

TEST_F(CelSed, WithoutPaletteSetLoadingChangesImgPalOnly) {
  PALETTE_SET = 0;
  write_file("p.cel", cel_header(1, 1, 1) + text(pattern(6)) + "\x09"s);
  write_file("p.sed", sed_file(5, 1, 1, "\x09", pattern(8)));
  for (const char* name : {"p.cel", "p.sed"}) {
    sprites record;
    // The third letter, 'c' or 's', picks the loader and the expected palette. Different seeds
    // stop the second file from passing on what the first left in Img_Pal.
    ASSERT_EQ(name[2] == 'c' ? Load_Cel(name, &record) : Load_Sed(name, &record), kLoaded) << name;
    EXPECT_EQ(read_colours(Img_Pal.ptr()), name[2] == 'c' ? pattern(6) : pattern(8)) << name;
    EXPECT_EQ(read_colours(Main_Pal.ptr()), pattern(1)) << name;
    EXPECT_EQ(dac_colours(), pattern(1)) << name;
    Free(&record);
  }
}

}  // namespace
}  // namespace imagefile_test
