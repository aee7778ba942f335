// What every format shares: a saved record loads back with its pixels and
// palette, names take the format's extension, a full far heap is a status
// with nothing changed, and a save that cannot be made keeps the old file.
#include <filesystem>
#include <functional>

#include "tests/engine/imagefile/imagefile_fixture.h"
#include "tests/support/file_size_limit.h"

namespace imagefile_test {
namespace {

// Runs the same checks over a table that pairs each file extension with its load and save calls,
// wrapped so that formats with different parameters are called alike. A test loops over the table,
// saves a record from far memory and loads it back, or makes the load or save fail and checks that
// the old state survived. Global palettes and the far heap carry over from one format to the next,
// so a pass frees its records before the next begins.
struct Format {
  const char* extension;
  std::function<int8_t(char*, size_t, sprites*)> load;
  std::function<void(char*, size_t, sprites*)> save;
  // The status expected when the far heap is full; only the .ovl entry has kOutOfMemory here.
  int8_t out_of_memory;
};

// The overlap file's palettes: Temp_Pal as the first, Img_Pal as the second.
const Format kFormats[] = {
    {".pcx", [](char* n, size_t c, sprites* r) { return Load_Pcx(n, c, r); },
     [](char* n, size_t c, sprites* r) { Save_Pcx(n, c, r); }, kUnusableImage},
    {".cel", [](char* n, size_t c, sprites* r) { return Load_Cel(n, c, r); },
     [](char* n, size_t c, sprites* r) { Save_Cel(n, c, r); }, kUnusableImage},
    {".sed", [](char* n, size_t c, sprites* r) { return Load_Sed(n, c, r); },
     [](char* n, size_t c, sprites* r) { Save_Sed(n, c, r); }, kUnusableImage},
    {".ovl", [](char* n, size_t c, sprites* r) { return Load_Ovl(n, c, r, Temp_Pal.ptr(), Img_Pal.ptr()); },
     [](char* n, size_t c, sprites* r) { Save_Ovl(n, c, r, Temp_Pal.ptr(), Img_Pal.ptr()); }, kOutOfMemory},
};

class Formats : public ImageFileTest {};

// Rows of a ramp, a run, and colours of 0xC0 and above.
Bytes picture(int16_t width, int16_t height) {
  Bytes out(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t x = i % width, y = i / width;
    // From column 10 on, neighbours differ by 3 and form no runs. Values such as 50 * 3 + 2 * 40 =
    // 230, or 0xE6, need a prefix when encoded.
    out[i] = x < 10 ? 0x41 : static_cast<uint8_t>(x * 3 + y * 40);
  }
  return out;
}

TEST_F(Formats, SavedRecordsLoadBackWithTheirPixelsAndPalette) {
  for (const Format& f : kFormats) {
    for (const bool encoded : {false, true}) {
      write_colours(Main_Pal.ptr(), pattern(11));
      // Save_Ovl is given Temp_Pal as its first palette where the other savers take Main_Pal, so
      // both get the same colours. Its second, Img_Pal, is not set here: it holds pattern(11) from
      // the earlier formats' loads, so .ovl relies on coming after them.
      write_colours(Temp_Pal.ptr(), pattern(11));
      const Bytes pixels = picture(63, 41);
      sprites out = make_record(63, 41, pixels);
      if (encoded) Incode_Data(&out);
      char name[16] = "round";
      f.save(name, sizeof name, &out);
      EXPECT_EQ(std::string(name), std::string("round") + f.extension);
      write_colours(Main_Pal.ptr(), pattern(12));
      write_colours(Temp_Pal.ptr(), pattern(12));
      sprites in;
      ASSERT_EQ(f.load(name, sizeof name, &in), kLoaded) << f.extension;
      EXPECT_EQ(in.x, 63) << f.extension;
      EXPECT_EQ(in.y, 41) << f.extension;
      EXPECT_EQ(pixels_of(in), pixels) << f.extension << (encoded ? " encoded" : " raw");
      EXPECT_EQ(read_colours(Img_Pal.ptr()), pattern(11)) << f.extension;
      EXPECT_EQ(read_colours(Main_Pal.ptr()), pattern(11)) << f.extension;
      Free(&in);
      Free(&out);
    }
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Formats, NamesTakeTheExtensionOnlyWithoutAnyDot) {
  std::filesystem::create_directory("d.x");
  for (const Format& f : kFormats) {
    sprites record = make_record(2, 1, {3, 4});
    char in_dir[] = "d.x/pic";  // the dot is in the directory part
    f.save(in_dir, sizeof in_dir, &record);
    EXPECT_STREQ(in_dir, "d.x/pic");
    EXPECT_TRUE(std::filesystem::is_regular_file("d.x/pic")) << f.extension;
    // This buffer has room for an extension and the separator is a backslash, yet the name must
    // still reach the file just saved.
    char dos[32] = "d.x\\pic";
    sprites back;
    EXPECT_EQ(f.load(dos, sizeof dos, &back), kLoaded) << f.extension;
    Free(&back);
    // The next format uses the same name and must be seen to write its own file.
    std::filesystem::remove("d.x/pic");

    char tight[] = "tight";  // no room in the buffer: completed in a copy
    f.save(tight, sizeof tight, &record);
    EXPECT_STREQ(tight, "tight");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string("tight") + f.extension)) << f.extension;
    EXPECT_EQ(f.load(tight, sizeof tight, &back), kLoaded) << f.extension;
    Free(&back);
    Free(&record);
  }
}

TEST_F(Formats, FullFarHeapIsAStatusAndChangesNothing) {
  for (const Format& f : kFormats) {
    sprites record = make_record(100, 100, picture(100, 100));
    char name[16] = "full";
    f.save(name, sizeof name, &record);
    Free(&record);
    // Taken before the heap is filled, because before() allocates a record itself.
    const Untouched u = before();
    std::vector<pc::FarPtr<uint8_t>> hog;
    // Halving from 60000 down to 1 takes the large blocks first and then the gaps they leave,
    // until not even one byte can be had.
    for (uint32_t block = 60000; block > 0; block /= 2)
      while (auto taken = pc::far_malloc(block)) hog.push_back(taken);
    sprites loaded = u.record;
    EXPECT_EQ(f.load(name, sizeof name, &loaded), f.out_of_memory) << f.extension;
    expect_unchanged(u, loaded, f.extension);
    for (auto block : hog) pc::far_free(block);
    Free(&loaded);
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Formats, SaveThatCannotBeCompletedKeepsTheOldFile) {
  for (const Format& f : kFormats) {
    write_file("kept.old", "old");
    sprites record = make_record(2, 1, {3, 4});
    // The dot keeps the name as it is, so the formats all aim at the same existing file.
    char name[] = "kept.old";
    {
      // The limit ends with this block, so the checks below run without it.
      const pc::testing::FileSizeLimit disk_full(100);  // every format's file is longer
      f.save(name, sizeof name, &record);
    }
    EXPECT_EQ(contents("kept.old"), "old") << f.extension;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << f.extension << ": the unfinished file is removed";
    Free(&record);
  }
}

}  // namespace
}  // namespace imagefile_test
