// PCX files: the stream kept as the record's data, the header written and
// kept, the palette scaled between 8 and 6 bits, the palette rule, scan lines
// padded by other writers, streams a record would misread, what Save_Pcx
// writes for each form of record, and the files that do not load.
#include <filesystem>

#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

using namespace std::string_literals;

class Pcx : public ImageFileTest {};

// Eight-bit components whose low bits the loader drops.
std::string wide_palette() {
  std::string out(768, '\0');
  // The factor 5 makes the low two bits vary from entry to entry. The third is 13, which narrows
  // to 3 and would widen to 12, so a loader that kept or rounded the low bits would show.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>((i * 5 + 3) & 0xFF);
  return out;
}

Colours narrowed(const std::string& wide) {
  Colours out{};
  // The inner cast matters where char is signed: FCh would be -4 and shift to -1, stored as 255
  // instead of 63.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(static_cast<uint8_t>(wide[i]) >> 2);
  return out;
}

TEST_F(Pcx, LoadKeepsTheStreamAsTheRecordsDataAndScalesThePalette) {
  PcxFile f;
  f.stream = "\x05";
  f.palette = "\xFC\x04\x03" + std::string(765, '\0');
  write_file("one.pcx", f.bytes());
  // 897 is the 128-byte header, the marker byte and the 768 palette bytes; what a file has beyond
  // that is picture data, here one byte.
  ASSERT_EQ(f.bytes().size(), 1u + 897);
  sprites record;
  ASSERT_EQ(Load_Pcx("one", &record), kLoaded);
  EXPECT_EQ(record.size, 5);
  EXPECT_EQ(record.x, 1);
  EXPECT_EQ(record.y, 1);
  EXPECT_EQ(image_of(record), Bytes{0x05});
  const Colours img = read_colours(Img_Pal.ptr());
  // Each component is divided by 4 with the remainder dropped: FCh = 252 gives 63, 4 gives 1 and 3
  // gives 0.
  EXPECT_EQ(img[0], 63);
  EXPECT_EQ(img[1], 1);
  EXPECT_EQ(img[2], 0);
  EXPECT_EQ(std::string(std::begin(pcx_header), std::end(pcx_header)), f.header());
  Free(&record);

  // 320 x 200 from Xmax and Ymax, whatever Xmin and Ymin say; five runs of
  // 63 and one of 5 a row stay encoded as they are.
  PcxFile big;
  big.xmax = 319;
  big.ymax = 199;
  big.xmin = 7;
  big.ymin = 9;
  big.bytes_per_line = 320;
  for (int row = 0; row < 200; ++row) big.stream += std::string("\xFF\x07\xFF\x07\xFF\x07\xFF\x07\xFF\x07\xC5\x07");
  write_file("big.pcx", big.bytes());
  ASSERT_EQ(Load_Pcx("big", &record), kLoaded);
  EXPECT_EQ(record.x, 320);
  EXPECT_EQ(record.y, 200);
  // A row is five runs of 63 and one of 5, 320 pixels in 12 bytes, so 200 rows take 2400 bytes and
  // the size is 2404.
  EXPECT_EQ(record.size, 200 * 12 + 4);
  EXPECT_EQ(Get_Rle(&record), 1);
  EXPECT_EQ(pixels_of(record), Bytes(64000, 0x07));
  Free(&record);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Pcx, PaletteReachesMainPalAndTheDacOnlyWithPaletteSet) {
  PcxFile f;
  f.stream = "\x05";
  f.palette = wide_palette();
  write_file("p.pcx", f.bytes());
  for (const uint8_t palette_set : {0, 1}) {
    PALETTE_SET = palette_set;
    write_colours(Main_Pal.ptr(), pattern(1));
    // Puts the known colours in the DAC too, since an earlier pass or test may have left others
    // there.
    Set_BPal(Main_Pal.ptr());
    sprites record;
    ASSERT_EQ(Load_Pcx("p.pcx", &record), kLoaded);
    EXPECT_EQ(read_colours(Img_Pal.ptr()), narrowed(f.palette));
    const Colours shown = palette_set ? narrowed(f.palette) : pattern(1);
    EXPECT_EQ(read_colours(Main_Pal.ptr()), shown) << int{palette_set};
    EXPECT_EQ(dac_colours(), shown) << int{palette_set};
    Free(&record);
  }
}

TEST_F(Pcx, PaddedScanLinesLoseTheirPaddingAndAreEncodedAgainByRows) {
  // Width 3 in lines of 4 bytes; the second line's run starts in the first
  // line's padding, as some writers do.
  PcxFile f;
  f.xmax = 2;
  f.ymax = 2;
  f.bytes_per_line = 4;
  // Decoded, this is three lines of 4 bytes: 1 2 3 9, 9 9 9 9 and 0Ah 0Ah 0Ah 0. The run of five
  // 9s gives one byte to the first line's padding and four to the second line.
  f.stream = "\x01\x02\x03"s + "\xC5\x09"s + "\xC3\x0A\x00"s;
  write_file("pad.pcx", f.bytes());
  sprites record;
  ASSERT_EQ(Load_Pcx("pad.pcx", &record), kLoaded);
  EXPECT_EQ(record.x, 3);
  EXPECT_EQ(record.y, 3);
  // Without the padding, nine pixels are left, encoded row by row in 7 bytes. Keeping the file's
  // stream instead would shift the pixels after the first row, as a record has no padding.
  EXPECT_EQ(image_of(record), (Bytes{0x01, 0x02, 0x03, 0xC3, 0x09, 0xC3, 0x0A}));
  EXPECT_EQ(pixels_of(record), (Bytes{1, 2, 3, 9, 9, 9, 0x0A, 0x0A, 0x0A}));
  Free(&record);
}

TEST_F(Pcx, StreamNoShorterThanItsPixelsLoadsDecoded) {
  // A record takes data of x * y bytes or more for raw pixels: such streams
  // are decoded on loading, so that nothing reads them as pixels.
  struct Case {
    const char* what;
    uint16_t width, height;
    std::string stream;
    Bytes pixels;
  };
  Case over_64k{"longer than 64 KB: 40,000 high colours of two bytes each", 200, 200, "", Bytes(40000)};
  for (size_t i = 0; i < over_64k.pixels.size(); ++i) {
    over_64k.pixels[i] = static_cast<uint8_t>(0xC0 + i % 64);
    // The colours run from C0h to FFh, where a lone byte would be read as a run header, so each
    // goes out as a run of one. The stream is 80000 bytes, more than a 16-bit length can count,
    // while the 40000 pixels fit a record.
    over_64k.stream += "\xC1"s + static_cast<char>(over_64k.pixels[i]);
  }
  const Case cases[] = {
      {"as long as the pixels, with a run", 2, 2, "\xC2\x05\x07\x08", {5, 5, 7, 8}},
      {"longer: high colours each take two bytes", 2, 2, "\xC1\xC5\xC1\xC6\x01\xC1\xC7", {0xC5, 0xC6, 1, 0xC7}},
      {"only literals", 2, 2, "\x01\x02\x03\x04", {1, 2, 3, 4}},
      over_64k,
  };
  for (const Case& c : cases) {
    PcxFile f;
    f.xmax = static_cast<uint16_t>(c.width - 1);
    f.ymax = static_cast<uint16_t>(c.height - 1);
    f.bytes_per_line = c.width;
    f.stream = c.stream;
    write_file("n.pcx", f.bytes());
    sprites record;
    ASSERT_EQ(Load_Pcx("n.pcx", &record), kLoaded) << c.what;
    // The data now has exactly x * y bytes, the form taken for raw pixels. Had C2h 05h 07h 08h
    // been kept for the 2 x 2 case, its run header would have been shown as a pixel.
    EXPECT_EQ(Get_Rle(&record), 0) << c.what;
    EXPECT_EQ(record.size, c.pixels.size() + 4) << c.what;
    EXPECT_EQ(image_of(record), c.pixels) << c.what;
    Free(&record);
  }
}

TEST_F(Pcx, FilesThatAreNotPicturesOfTheSubsetAreRefusedAndChangeNothing) {
  const auto valid = [] {
    PcxFile f;
    f.xmax = 1;
    f.ymax = 1;
    f.bytes_per_line = 2;
    f.stream = "\xC4\x05";
    return f;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // 897 bytes are the least that hold header, marker and palette. The last case still has those
  // 897, but since the palette is counted from the end of the file, the cut moves it back over the
  // data and leaves none.
  std::vector<Case> cases = {
      {"896 bytes", std::string(896, '\0')},
      {"shorter than header and palette", valid().bytes().substr(0, 600)},
      {"empty", ""},
      {"cut in the palette: the stream ends early", valid().bytes().substr(0, valid().bytes().size() - 2)},
  };
  const auto add = [&](const char* what, auto change) {
    PcxFile f = valid();
    change(f);
    cases.push_back({what, f.bytes()});
  };
  // Three pixels of the four that 2 x 2 needs.
  add("stream ends before the last pixel", [](PcxFile& f) { f.stream = "\xC3\x05"; });
  add("a run without its colour", [](PcxFile& f) { f.stream = "\x01\x02\x03\xC1"; });
  add("no stream", [](PcxFile& f) { f.stream = ""; });
  // As a 16-bit number this width would be 0, so it has to be worked out in a wider type.
  add("Xmax 65535 (width 65536)", [](PcxFile& f) { f.xmax = 0xFFFF; f.bytes_per_line = 0xFFFF; });
  // 320 x 205 = 65600 pixels. Each row's 12 bytes are six runs of 63, 378 pixels and more than
  // enough, so the refusal can only come from the picture's size.
  add("over 65531 pixels", [](PcxFile& f) {
    f.xmax = 319;
    f.ymax = 204;
    f.bytes_per_line = 320;
    f.stream = std::string(205 * 12, '\0');
    for (size_t i = 0; i < f.stream.size(); i += 2) f.stream[i] = static_cast<char>(0xFF);
  });
  // The four pixels are complete before the added megabyte, so the length alone is the ground for
  // refusal.
  add("larger than a megabyte", [](PcxFile& f) { f.stream += std::string(size_t{1} << 20, '\x01'); });

  for (const Case& c : cases) {
    write_file("bad.pcx", c.bytes);
    const Untouched u = before();
    sprites record = u.record;
    EXPECT_EQ(Load_Pcx("bad", &record), kUnusableImage) << c.what;
    expect_unchanged(u, record, c.what);
    Free(&record);
  }
  sprites record;
  EXPECT_EQ(Load_Pcx("missing", &record), kNotOpened);
  // A name that exists but is a directory must give the same status as a missing file.
  std::filesystem::create_directory("folder.pcx");
  EXPECT_EQ(Load_Pcx("folder", &record), kNotOpened);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// Only Xmax and Ymax are read from the header: a file that is not a run-length
// picture of one 8-bit plane is read as if it were one, and bytes per line
// counts only where the stream holds lines of that many bytes.
TEST_F(Pcx, HeaderFieldsButThePicturesSizeAreNotChecked) {
  PcxFile zeroed;  // every header byte 0: a 1 x 1 picture
  // Xmax and Ymax are already 0 by default, and a width is Xmax + 1, so a header of zeros
  // describes a picture of one pixel.
  zeroed.manufacturer = zeroed.version = zeroed.encoding = zeroed.bits = zeroed.planes = 0;
  zeroed.bytes_per_line = 0;
  zeroed.stream = "\x05";
  ASSERT_EQ(zeroed.header(), std::string(128, '\0'));
  const auto two_by_two = [] {
    PcxFile f;
    f.xmax = 1;
    f.ymax = 1;
    f.bytes_per_line = 2;
    f.stream = "\xC3\x05\x06";
    return f;
  };
  struct Case {
    const char* what;
    PcxFile file;
    Bytes data;  // the record's image
  };
  std::vector<Case> cases = {{"a zeroed header and one data byte", zeroed, {0x05}}};
  const auto add = [&](const char* what, auto change) {
    PcxFile f = two_by_two();
    change(f);
    // The same data is expected from each variant: three bytes for four pixels are shorter than
    // the pixels, so the stream is kept as it is.
    cases.push_back({what, f, {0xC3, 0x05, 0x06}});
  };
  add("two planes", [](PcxFile& f) { f.planes = 2; });
  add("no planes", [](PcxFile& f) { f.planes = 0; });
  add("4 bits per pixel", [](PcxFile& f) { f.bits = 4; });
  add("not ZSoft", [](PcxFile& f) { f.manufacturer = 0x0B; });
  add("not run-length", [](PcxFile& f) { f.encoding = 0; });
  add("version 0", [](PcxFile& f) { f.version = 0; });
  add("bytes per line 0", [](PcxFile& f) { f.bytes_per_line = 0; });
  add("lines shorter than the width", [](PcxFile& f) { f.bytes_per_line = 1; });
  add("lines padded far beyond what the stream holds", [](PcxFile& f) { f.bytes_per_line = 0xFFFF; });
  // Two lines of 3 bytes would need 6 decoded bytes and the stream gives 4, so the lines are taken
  // to be as long as the width.
  add("lines padded beyond what the stream holds", [](PcxFile& f) { f.bytes_per_line = 3; });

  for (const Case& c : cases) {
    write_file("any.pcx", c.file.bytes());
    sprites record;
    ASSERT_EQ(Load_Pcx("any", &record), kLoaded) << c.what;
    EXPECT_EQ(record.x, c.file.xmax + 1) << c.what;
    EXPECT_EQ(record.y, c.file.ymax + 1) << c.what;
    EXPECT_EQ(record.size, c.data.size() + 4) << c.what;
    EXPECT_EQ(image_of(record), c.data) << c.what;
    EXPECT_EQ(std::string(std::begin(pcx_header), std::end(pcx_header)), c.file.header()) << c.what;
    Free(&record);
    EXPECT_EQ(pc::far_core_left(), heap_at_start_) << c.what;
  }
}

// The header Save_Pcx writes, field by field.
std::string saved_header(uint16_t width, uint16_t height) {
  static const uint8_t kSixteen[48] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA,
                                       0xAA, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA,
                                       0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x55, 0xFF, 0xFF,
                                       0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF};
  // The corner fields hold the last column and row, so 3 x 2 is written as 2 and 1. Bytes per line
  // is the width itself, not rounded up to an even number: 5 for a width of 5.
  std::string h = std::string("\x0A\x05\x01\x08", 4) + word(0) + word(0) + word(width - 1) + word(height - 1) +
                  word(320) + word(200) + std::string(std::begin(kSixteen), std::end(kSixteen)) + '\0' + '\x01' +
                  word(width);
  // The fields above fill 68 bytes; the other 60 are zero.
  h.resize(128, '\0');
  return h;
}

std::string widened(const Colours& colours) {
  std::string out(768, '\0');
  // The reverse of the loader's shift: 63 becomes 252, not 255, and 252 >> 2 is 63 again, so 6-bit
  // colours survive a save and a load unchanged.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(colours[i] * 4);
  return out;
}

TEST_F(Pcx, SaveEncodesEveryScanLineOnItsOwnAndWritesMainPalTimesFour) {
  write_colours(Img_Pal.ptr(), pattern(5));  // not what is written
  sprites record = make_record(3, 2, {7, 7, 7, 7, 7, 7});
  // This form of Save_Pcx writes the extension back into the caller's buffer, which therefore
  // needs room for it: "out.pcx" and its end take 8 of the 16 bytes.
  char name[16] = "out";
  Save_Pcx(name, sizeof name, &record);
  EXPECT_STREQ(name, "out.pcx");
  // Six equal pixels would fit one run, C6h 07h, but a run stops at the end of its row, so there
  // are two of 3.
  EXPECT_EQ(contents("out.pcx"), saved_header(3, 2) + "\xC3\x07\xC3\x07" + '\x0C' + widened(pattern(1)));
  EXPECT_EQ(std::string(std::begin(pcx_header), std::end(pcx_header)), saved_header(3, 2));
  // The record is left encoded, as the file holds it.
  EXPECT_EQ(image_of(record), (Bytes{0xC3, 0x07, 0xC3, 0x07}));
  EXPECT_EQ(record.size, 8);
  Free(&record);
}

TEST_F(Pcx, SaveWritesAValidStreamForEveryFormOfRecord) {
  struct Case {
    const char* what;
    sprites record;
    std::string stream;  // in the file
    Bytes held_after;    // the record's data after the save
  };
  // The file's stream and the record's data can differ. C8h 11h crosses the row end and is split
  // for the file only. The raw case needs 6 bytes encoded against 4 raw, so its record stays raw;
  // the odd width needs 4 against 5, so its record is left encoded.
  const Case cases[] = {
      {"encoded by rows: written unchanged", make_record(4, 2, {0xC4, 0x11, 0xC4, 0x11}, 8), "\xC4\x11\xC4\x11",
       {0xC4, 0x11, 0xC4, 0x11}},
      {"encoded with a run across the row end: encoded again for the file", make_record(4, 2, {0xC8, 0x11}, 6),
       "\xC4\x11\xC4\x11", {0xC8, 0x11}},
      {"raw, not shorter encoded: stays raw, the file still holds runs", make_record(2, 2, {0x05, 0xC5, 0x05, 0xC5}),
       "\x05\xC1\xC5\x05\xC1\xC5", {0x05, 0xC5, 0x05, 0xC5}},
      {"odd width", make_record(5, 1, {0xC9, 0xC9, 0xC9, 0x02, 0x02}), "\xC3\xC9\xC2\x02", {0xC3, 0xC9, 0xC2, 0x02}},
  };
  for (const Case& c : cases) {
    sprites record = c.record;
    Save_Pcx("form.pcx", &record);
    EXPECT_EQ(contents("form.pcx"), saved_header(static_cast<uint16_t>(record.x), static_cast<uint16_t>(record.y)) +
                                        c.stream + '\x0C' + widened(pattern(1)))
        << c.what;
    EXPECT_EQ(image_of(record), c.held_after) << c.what;
    Free(&record);
  }
}

TEST_F(Pcx, RecordWithoutItsWholePictureIsNotWrittenAndTheOldFileStays) {
  write_file("keep.pcx", "old");
  sprites empty;
  sprites no_image;
  no_image.x = 2;
  no_image.y = 2;
  no_image.size = 8;
  // In turn: nothing at all, a size that promises 4 pixels with a null image, a stream of 3 pixels
  // out of 16, and a width of 0.
  const sprites cases[] = {empty, no_image, make_record(4, 4, {0xC3, 0x01}, 6), make_record(0, 3, {})};
  for (sprites record : cases) {
    Save_Pcx("keep.pcx", &record);
    // The old contents survive only if the record is checked before the file is opened for
    // writing, as opening it would empty it.
    EXPECT_EQ(contents("keep.pcx"), "old");
    Free(&record);
  }
}

TEST_F(Pcx, SaveThenLoadGivesThePixelsAndMainPalBack) {
  Bytes pixels(37 * 11);
  // Runs of five do not divide the width of 37, so they cross row ends and are split there, some
  // into single pixels. The values pass C0h and wrap at 256, so high colours that need a run
  // header are covered as well.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 5 * 7);
  sprites out = make_record(37, 11, pixels);
  Save_Pcx("round", &out);
  sprites in;
  ASSERT_EQ(Load_Pcx("round", &in), kLoaded);
  EXPECT_EQ(in.x, 37);
  EXPECT_EQ(in.y, 11);
  // Saving left the first record encoded by rows, and loading keeps a stream shorter than its
  // pixels, so the data agree byte for byte and not only once decoded.
  EXPECT_EQ(image_of(in), image_of(out));
  EXPECT_EQ(pixels_of(in), pixels);
  EXPECT_EQ(read_colours(Img_Pal.ptr()), pattern(1));
  Free(&in);
  Free(&out);
}

}  // namespace
}  // namespace imagefile_test
