// The sprite data file: its layout byte for byte, loading by index range,
// counting, the palette rule, names, and files that are short or hostile.
#include <cstring>

#include "palette/palette.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

// Writes the low byte first by shifts and masks, so the bytes do not depend on the host's byte
// order: 300, which is 0x012C, becomes 2C 01.
std::string word(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// The explicit length keeps the array's terminating zero, which belongs to the signature in the
// file; building the string from the pointer alone would drop it.
std::string signature() { return std::string(kSpriteSignature, sizeof kSpriteSignature); }

// Counts up from the base and wraps at 64, so base 7 gives 7, 8, ... 63, 0, 1. Palettes with
// different bases below 64 differ in each byte, which lets a test tell which one was copied.
std::string palette_bytes(uint8_t base) {
  std::string out(vga::kPaletteBytes, '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>((base + i) & 0x3F);
  return out;
}

// The size is written as given and never checked against the data, so a test can also build
// entries that lie. An honest size is the data length plus 4, for x and y; the size word does not
// count itself, so an entry takes size + 2 bytes in the file.
std::string entry(uint16_t size, int16_t x, int16_t y, const std::string& data = "") {
  return word(size) + word(static_cast<uint16_t>(x)) + word(static_cast<uint16_t>(y)) + data;
}

std::string file_of(const std::string& entries, uint8_t palette_base = 1) {
  return signature() + palette_bytes(palette_base) + entries;
}

// Far memory has to be copied out before it can be compared with ordinary strings.
std::string host_bytes(pc::FarPtr<uint8_t> p, size_t n) {
  std::string out(n, '\0');
  pc::far_copy_out(out.data(), p, n);
  return out;
}

class SpriteFile : public SpriteTest {};

// The entry layout that every reader and writer of entries shares: the words
// little-endian, x and y signed, and the checks of a size against its bytes.
TEST(EntryLayout, ParseCheckAndWriteAgreeWithTheBytes) {
  const std::string bytes = entry(7, -2, 300, "\xC2\x05\x06");
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  spritefile::EntryHeader header;
  // One byte less than the three header words need.
  ASSERT_FALSE(spritefile::parse_entry_header(at, 5, header));
  ASSERT_TRUE(spritefile::parse_entry_header(at, bytes.size(), header));
  EXPECT_EQ(header.size, 7);
  EXPECT_EQ(header.x, -2);
  EXPECT_EQ(header.y, 300);
  // 7 less the 4 bytes of x and y.
  EXPECT_EQ(spritefile::data_bytes(header.size), 3);
  std::vector<uint8_t> written;
  spritefile::put_entry(written, header, at + spritefile::kEntryHeaderBytes);
  EXPECT_EQ(std::string(written.begin(), written.end()), bytes);

  struct Case {
    uint16_t size;
    size_t after;
    spritefile::Refusal refusal;
  };
  // The second number is how many bytes follow the header. Size 7 needs 3 of them, so 2 are too
  // few, while size 3 is refused however many follow. 0xFFFF is the largest size and needs 0xFFFB
  // bytes.
  for (const Case c : {Case{4, 0, spritefile::Refusal::None}, Case{7, 3, spritefile::Refusal::None},
                       Case{7, 2, spritefile::Refusal::DataCutShort}, Case{3, 100, spritefile::Refusal::SizeBelowEmpty},
                       Case{0, 0, spritefile::Refusal::SizeBelowEmpty},
                       Case{0xFFFF, 0xFFFB, spritefile::Refusal::None}})
    EXPECT_EQ(spritefile::check_entry({c.size, 1, 1}, c.after), c.refusal) << c.size << " " << c.after;
  EXPECT_TRUE(spritefile::is_raw(8, 2, 2));
  EXPECT_FALSE(spritefile::is_raw(9, 2, 2));
  // 256 * 256 is 65536, which wraps to 0, and 0 + 4 equals the size given.
  EXPECT_TRUE(spritefile::is_raw(4, 256, 256)) << "x * y is taken to 16 bits";
}

TEST_F(SpriteFile, SaveWritesSignatureMainPaletteAndEntriesInTheirOwnForm) {
  const std::string main = palette_bytes(7);
  pc::far_copy_in(Main_Pal.ptr(), main.data(), main.size());
  // Filled with another base, so that the expected file, which has base 7, proves that the palette
  // saved is Main_Pal and not Img_Pal.
  pc::far_copy_in(Img_Pal.ptr(), palette_bytes(9).data(), vga::kPaletteBytes);
  sprites array[6] = {};
  array[3] = make_record(2, 2, {1, 2, 3, 4});
  array[4] = make_record(4, 2, {0xC8, 0x11}, 6);  // encoded: written as it is
  // array[5] is cleared
  char name[16] = "SHIPS";
  // Both indices are inclusive, and record 3 becomes entry 0 of the file. The name's buffer has
  // room for the extension, so it is appended in place.
  Save_Spr(3, 5, name, sizeof name, array);
  EXPECT_STREQ(name, "SHIPS.spr");
  EXPECT_EQ(contents("SHIPS.spr"),
            file_of(entry(8, 2, 2, "\x01\x02\x03\x04") + entry(6, 4, 2, "\xC8\x11") + entry(4, 0, 0), 7));
  // Saving also changes the record in memory: the cleared record had size 0 and now has the size
  // of an empty entry.
  EXPECT_EQ(array[5].size, 4);
  EXPECT_EQ(Spr_Number("SHIPS.spr"), 3);
  Free_Spr(0, 5, array);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(SpriteFile, RecordWithoutPixelsToWriteIsSavedAsAnEmptyEntry) {
  sprites array[2] = {};
  array[0] = make_record(0, 5, {9, 9, 9});  // size 7 but no pixels
  array[0].size = 7;
  array[1].x = 3;
  array[1].y = 3;
  array[1].size = 13;  // says 9 bytes, holds none
  Save_Spr(0, 1, "odd.spr", array);
  // Only the size is brought down to 4; x and y reach the file as the records had them.
  EXPECT_EQ(contents("odd.spr").substr(kSpriteHeaderBytes), entry(4, 0, 5) + entry(4, 3, 3));
  Free(&array[0]);
}

TEST_F(SpriteFile, LoadSkipsEarlierEntriesAndTakesThePaletteByTheRule) {
  // The entries have different data lengths, so entry 1 is found only if the skip over entry 0
  // takes its 7 bytes: 6 of header and 1 of data.
  write_file("set.spr", file_of(entry(5, 1, 1, "\xAA") + entry(4, 7, 9) + entry(7, 3, 1, "\x01\x02\x03") +
                                    entry(6, 2, 1, "\x04\x05"),
                                20));
  for (const uint8_t palette_set : {0, 1}) {
    PALETTE_SET = palette_set;
    // Set afresh in each round, so that base 20 in Main_Pal can only come from this round's load.
    pc::far_copy_in(Main_Pal.ptr(), palette_bytes(40).data(), vga::kPaletteBytes);
    sprites array[5] = {};
    EXPECT_EQ(Load_Spr(1, 3, "set", array), kLoaded);
    EXPECT_EQ(array[0].size, 0);  // not asked for
    EXPECT_EQ(array[1].size, 4);
    EXPECT_EQ(array[1].x, 7);
    EXPECT_TRUE(array[1].image.is_null());
    EXPECT_EQ(host_bytes(array[2].image, 3), "\x01\x02\x03");
    EXPECT_EQ(host_bytes(array[3].image, 2), "\x04\x05");
    EXPECT_EQ(host_bytes(Img_Pal.ptr(), vga::kPaletteBytes), palette_bytes(20));
    EXPECT_EQ(host_bytes(Main_Pal.ptr(), vga::kPaletteBytes), palette_bytes(palette_set ? 20 : 40));
    Free_Spr(0, 4, array);
  }
  PALETTE_SET = 1;
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(SpriteFile, StatusesAndNames) {
  sprites array[2] = {};
  EXPECT_EQ(Load_Spr(0, 1, "missing", array), kNotOpened);
  std::string bad = file_of(entry(4, 1, 1));
  bad[27] = 'x';  // the signature's terminating zero
  write_file("bad.spr", bad);
  EXPECT_EQ(Load_Spr(0, 1, "bad", array), kWrongSignature);
  EXPECT_EQ(Spr_Number("bad"), 0);
  // A file that ends inside the palette gets the same status as one with a wrong signature.
  write_file("short.spr", signature() + "\x01\x02");  // no whole palette
  EXPECT_EQ(Load_Spr(0, 1, "short", array), kWrongSignature);
  std::filesystem::create_directory("dir.spr");
  EXPECT_EQ(Load_Spr(0, 1, "dir", array), kNotOpened);

  // A dot anywhere keeps the name as it is; no dot and no room: a copy.
  std::filesystem::create_directory("a.b");
  write_file("a.b/ship", file_of(entry(4, 2, 3)));
  char dotted[] = "a.b/ship";
  EXPECT_EQ(Load_Spr(0, 0, dotted, array), kLoaded);
  EXPECT_STREQ(dotted, "a.b/ship");
  write_file("ship.spr", file_of(""));
  // The array holds 5 bytes and the name with its extension needs 9, so the extension goes on a
  // copy and the caller's text stays unchanged.
  char tight[] = "ship";
  EXPECT_EQ(Spr_Number(tight), 0);
  EXPECT_EQ(Load_Spr(1, 0, tight, array), kLoaded);  // first > last: the palette only
  EXPECT_STREQ(tight, "ship");
}

TEST_F(SpriteFile, ShortAndHostileFilesEndTheLoadWithTheRecordCleared) {
  struct Case {
    const char* what;
    std::string entries;
    uint16_t whole;  // entries loaded before the one that fails
  };
  const Case cases[] = {
      {"data cut short", entry(5, 1, 1, "\xAA") + entry(9, 2, 2, "\x01\x02"), 1},
      {"header cut short", entry(5, 1, 1, "\xAA") + "\x05\x00\x01", 1},
      {"size below 4", entry(5, 1, 1, "\xAA") + entry(2, 1, 1), 1},
      {"past the last entry", entry(5, 1, 1, "\xAA"), 1},
      {"a huge size", entry(0xFFFF, 0x7FFF, 0x7FFF, "\x01\x02\x03"), 0},
  };
  for (const Case& c : cases) {
    write_file("h.spr", file_of(c.entries));
    sprites array[4] = {};
    array[c.whole] = make_record(1, 1, {0x42});  // what a failed entry held goes
    // A broken entry does not change the status. A caller sees it only from the cleared record or
    // from a count lower than expected.
    EXPECT_EQ(Load_Spr(0, 3, "h.spr", array), kLoaded) << c.what;
    for (uint16_t i = 0; i < c.whole; ++i) EXPECT_EQ(array[i].size, 5) << c.what;
    // The index of the failing entry equals the number of whole entries before it. Its old image
    // must be released as well, or the heap check below would fail.
    EXPECT_EQ(array[c.whole].size, 0) << c.what;
    EXPECT_TRUE(array[c.whole].image.is_null()) << c.what;
    EXPECT_EQ(Spr_Number("h.spr"), c.whole) << c.what;
    Free_Spr(0, 3, array);
    EXPECT_EQ(pc::far_core_left(), heap_at_start_) << c.what;
  }
}

// Found by fuzzing: skipping an entry whose size is below 4 moved on by that
// size, so a load from a later index read entries that Spr_Number does not
// count, from bytes in the middle of the file.
TEST_F(SpriteFile, EntryWhoseSizeIsBelow4EndsALoadThatSkipsIt) {
  // The first entry is 4 bytes long, size word included, so a valid entry starts right behind it,
  // where a reader that trusted the size of 2 would go on.
  write_file("s.spr", file_of(word(2) + "\xFF\xFF" + entry(5, 1, 1, "\xAA")));
  ASSERT_EQ(Spr_Number("s.spr"), 0);
  sprites array[3] = {};
  array[1] = make_record(1, 1, {0x42});
  EXPECT_EQ(Load_Spr(1, 2, "s.spr", array), kLoaded);
  // Record 1 is cleared although the bad entry is number 0, which was only being skipped. Its
  // block is released too, so the heap balances without a Free_Spr.
  for (const sprites& r : array) {
    EXPECT_EQ(r.size, 0);
    EXPECT_TRUE(r.image.is_null());
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(SpriteFile, ImageThatDoesNotFitTheHeapGivesOutOfMemoryAndKeepsTheHeader) {
  // 300 * 200 pixels plus 4 gives the size 60004.
  write_file("big.spr", file_of(entry(5, 1, 1, "\xAA") + entry(60004, 300, 200, std::string(60000, '\x07'))));
  std::vector<pc::FarPtr<uint8_t>> hog;
  // Either way out of this loop leaves no room for 60000 bytes: at most 50000 are free in total,
  // or not even a block of 30000 can be had. The one byte of entry 0 still fits.
  while (pc::far_core_left() > 50000)
    if (auto block = pc::far_malloc(30000)) hog.push_back(block);
    else break;
  sprites array[2] = {};
  EXPECT_EQ(Load_Spr(0, 1, "big", array), kOutOfMemory);
  EXPECT_EQ(array[0].size, 5);
  // After this failure the size and dimensions describe an image that is not there, so a size
  // above 4 does not prove that a record holds pixels.
  EXPECT_EQ(array[1].size, 60004);
  EXPECT_EQ(array[1].x, 300);
  EXPECT_TRUE(array[1].image.is_null());
  Free_Spr(0, 1, array);
  for (auto block : hog) pc::far_free(block);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(SpriteFile, SaveThenLoadGivesTheSameRecords) {
  sprites out[3] = {make_record(3, 2, {1, 2, 3, 4, 5, 6}), make_record(8, 1, {0xC8, 0x05}, 6), {}};
  Save_Spr(0, 2, "round", out);
  sprites in[3] = {};
  ASSERT_EQ(Load_Spr(0, 2, "round", in), kLoaded);
  for (int i = 0; i < 3; ++i) {
    // This holds for the cleared third record because Save_Spr has already set its size to 4 in
    // the source array, the value the load reads back.
    EXPECT_EQ(in[i].size, out[i].size) << i;
    EXPECT_EQ(in[i].x, out[i].x) << i;
    EXPECT_EQ(in[i].y, out[i].y) << i;
    EXPECT_EQ(image_of(in[i]), image_of(out[i])) << i;
  }
  Free_Spr(0, 2, in);
  Free_Spr(0, 2, out);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

}  // namespace
}  // namespace sprite_test
