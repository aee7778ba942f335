// Overlap data files: the layout, the signature checked in all 29 bytes, the
// two palettes and the palette rule, and the files that do not load.
#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

using namespace std::string_literals;

class Overlap : public ImageFileTest {
 protected:
  void SetUp() override {
    ImageFileTest::SetUp();
    write_colours(Temp_Pal.ptr(), pattern(30));
    second_ = pc::far_malloc(vga::kPaletteBytes);
    write_colours(second_, pattern(31));
    // Taken here, after the second palette's block is allocated, so that tests comparing
    // far_core_left with it do not count that block as lost.
    heap_at_start_ = pc::far_core_left();
  }
  void TearDown() override {
    pc::far_free(second_);
    ImageFileTest::TearDown();
  }
  pc::FarPtr<uint8_t> second_;
};

// Built with an explicit length, so a zero byte would not end the string early.
std::string signature() { return std::string(kOverlapSignature, sizeof kOverlapSignature); }

// size is passed apart from data, so a test can make the two disagree. In a well-formed file it is
// the data's length plus 4: 8 for the four bytes of a 2 x 2 picture.
std::string ovl_file(const Colours& pal1, const Colours& pal2, uint16_t size, int16_t x, int16_t y,
                     const std::string& data) {
  return signature() + text(pal1) + text(pal2) + word(size) + word(static_cast<uint16_t>(x)) +
         word(static_cast<uint16_t>(y)) + data;
}

TEST_F(Overlap, SaveWritesSignatureBothPalettesAndTheRecordEncoded) {
  sprites record = make_record(4, 4, Bytes(16, 0x2C));
  Save_Ovl("one", &record, Temp_Pal.ptr(), second_);
  const std::string file = contents("one.ovl");
  // Sixteen equal pixels become one run, C0h + 16 = D0h and the colour; these two bytes and the 4
  // give the size of 6.
  EXPECT_EQ(file, ovl_file(pattern(30), pattern(31), 6, 4, 4, "\xD0\x2C"));
  // 1565 = 29 bytes of signature and twice 768 of palette. The words stand low byte first, and the
  // s suffix keeps the zero bytes that would otherwise end the literal.
  EXPECT_EQ(file.substr(1565), "\x06\x00\x04\x00\x04\x00\xD0\x2C"s);
  EXPECT_EQ(image_of(record), (Bytes{0xD0, 0x2C}));
  Free(&record);
}

// Four pixels held in seven bytes, because each colour of C0h or more needs a C1h in front of it.
// The size must be 7 + 4 = 11; cutting the data at x * y bytes would lose the last two pixels.
TEST_F(Overlap, SaveWritesAStreamLongerThanItsPixelsWhole) {
  sprites record = make_record(2, 2, {0xC1, 0xC5, 0xC1, 0xC6, 0x01, 0xC1, 0xC7});
  Save_Ovl("long", &record, Temp_Pal.ptr(), second_);
  EXPECT_EQ(contents("long.ovl"), ovl_file(pattern(30), pattern(31), 11, 2, 2, "\xC1\xC5\xC1\xC6\x01\xC1\xC7"));
  sprites back;
  ASSERT_EQ(Load_Ovl("long", &back, Temp_Pal.ptr(), second_), kLoaded);
  EXPECT_EQ(pixels_of(back), (Bytes{0xC5, 0xC6, 0x01, 0xC7}));
  Free(&back);
  Free(&record);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// The palettes are read before the image is allocated: without room for it
// they hold the file's, and nothing else has changed.
TEST_F(Overlap, OutOfMemoryComesWithThePalettesFilled) {
  write_file("big.ovl", ovl_file(pattern(40), pattern(41), 20004, 100, 200, std::string(20000, '\x01')));
  const Untouched u = before();
  sprites record = u.record;
  std::vector<pc::FarPtr<uint8_t>> hog;
  // Takes blocks of 60000 bytes until one is refused, then of half that size, and so on down to
  // single bytes, so that no gap is left for the 20000 bytes of the image.
  for (uint32_t block = 60000; block > 0; block /= 2)
    while (auto taken = pc::far_malloc(block)) hog.push_back(taken);
  // A file with bad contents leaves the palettes alone, but this one fills them: its contents are
  // good, and only the allocation that follows the palettes fails.
  EXPECT_EQ(Load_Ovl("big", &record, Temp_Pal.ptr(), second_), kOutOfMemory);
  expect_unchanged(u, record, "out of memory");
  EXPECT_EQ(read_colours(Temp_Pal.ptr()), pattern(40));
  EXPECT_EQ(read_colours(second_), pattern(41));
  Free(&record);
  for (auto block : hog) pc::far_free(block);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Overlap, LoadShowsTheFirstPaletteOnlyWithPaletteSet) {
  write_file("two.ovl", ovl_file(pattern(40), pattern(41), 8, 2, 2, "\x01\x02\x03\x04"));
  for (const uint8_t palette_set : {1, 0}) {
    PALETTE_SET = palette_set;
    // Set again on each pass, because the pass with PALETTE_SET at 1 leaves the file's colours in
    // Img_Pal, Main_Pal and the DAC, and the pass with 0 must show that the load does not put them
    // there.
    write_colours(Img_Pal.ptr(), pattern(2));
    write_colours(Main_Pal.ptr(), pattern(1));
    Set_BPal(Main_Pal.ptr());
    write_colours(Temp_Pal.ptr(), pattern(30));
    sprites record;
    ASSERT_EQ(Load_Ovl("two", &record, Temp_Pal.ptr(), second_), kLoaded);
    EXPECT_EQ(image_of(record), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(read_colours(Temp_Pal.ptr()), pattern(40));
    EXPECT_EQ(read_colours(second_), pattern(41));
    const Colours img = palette_set ? pattern(40) : pattern(2);
    const Colours main = palette_set ? pattern(40) : pattern(1);
    EXPECT_EQ(read_colours(Img_Pal.ptr()), img) << int{palette_set};
    EXPECT_EQ(read_colours(Main_Pal.ptr()), main) << int{palette_set};
    EXPECT_EQ(dac_colours(), main) << int{palette_set};
    Free(&record);
  }
}

TEST_F(Overlap, FilesThatDoNotLoadChangeNeitherRecordNorPalettes) {
  struct Case {
    std::string what;
    std::string file;
  };
  const std::string good = ovl_file(pattern(40), pattern(41), 8, 2, 2, "\x01\x02\x03\x04");
  std::vector<Case> cases;
  for (size_t i = 0; i < sizeof kOverlapSignature; ++i) {
    std::string file = good;
    // Flipping one bit is sure to change the byte, so each of these files differs from the good
    // one in a single place.
    file[i] = static_cast<char>(file[i] ^ 0x20);
    cases.push_back({"signature byte " + std::to_string(i), file});
  }
  // The cuts fall inside one part each: the signature ends at 29, the second palette covers 797 to
  // 1564, and the entry header 1565 to 1570, so 1568 splits the width.
  cases.push_back({"cut in the signature", good.substr(0, 20)});
  cases.push_back({"cut in the second palette", good.substr(0, 1000)});
  cases.push_back({"cut in the entry header", good.substr(0, 1568)});
  cases.push_back({"data cut short", good.substr(0, good.size() - 1)});
  // The size counts 4 bytes besides the data, so 2 would make the data's length negative. In the
  // cases after it, C5h 01h gives 5 of 8 pixels, and 256 x 256 = 65536 exceeds 65531, the most a
  // 16-bit size holds beside its 4.
  cases.push_back({"size below 4", ovl_file(pattern(40), pattern(41), 2, 2, 2, "")});
  cases.push_back({"a stream that ends early", ovl_file(pattern(40), pattern(41), 6, 4, 2, "\xC5\x01")});
  cases.push_back({"over 65531 pixels", ovl_file(pattern(40), pattern(41), 6, 256, 256, "\xFF\x01")});
  for (const Case& c : cases) {
    write_file("bad.ovl", c.file);
    const Untouched u = before();
    sprites record = u.record;
    // One status answers for whatever is wrong inside the file, even where the signature itself is
    // right; kNotOpened is kept for a file that is not there.
    EXPECT_EQ(Load_Ovl("bad", &record, Temp_Pal.ptr(), second_), kWrongSignature) << c.what;
    expect_unchanged(u, record, c.what);
    EXPECT_EQ(read_colours(Temp_Pal.ptr()), pattern(30)) << c.what;
    EXPECT_EQ(read_colours(second_), pattern(31)) << c.what;
    Free(&record);
  }
  sprites record;
  EXPECT_EQ(Load_Ovl("missing", &record, Temp_Pal.ptr(), second_), kNotOpened);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Overlap, SizeFourIsTheEmptyRecord) {
  write_file("empty.ovl", ovl_file(pattern(40), pattern(41), 4, 7, 3, ""));
  sprites record = make_record(1, 1, {0x42});
  // The load sets the image pointer to null without freeing the block it pointed to, so the test
  // keeps the old pointer and frees it itself.
  const pc::FarPtr<uint8_t> old = record.image;
  ASSERT_EQ(Load_Ovl("empty", &record, Temp_Pal.ptr(), second_), kLoaded);
  EXPECT_EQ(record.size, 4);
  EXPECT_EQ(record.x, 7);
  EXPECT_EQ(record.y, 3);
  EXPECT_TRUE(record.image.is_null());
  pc::far_free(old);

  // And the empty record is saved so.
  Save_Ovl("again", &record, Temp_Pal.ptr(), second_);
  EXPECT_EQ(contents("again.ovl"), ovl_file(pattern(40), pattern(41), 4, 7, 3, ""));
}

}  // namespace
}  // namespace imagefile_test
