// Palette files and the built-in default palette.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "palette/palette.h"
#include "tests/engine/palette/palette_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_directory.h"

namespace palette_test {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh directory of its own.
class PaletteFiles : public PaletteTest {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so the machine must be booted explicitly here before a
    // test touches any palette buffer.
    PaletteTest::SetUp();
    // The optional delays making the directory until the test is set up, and TearDown ends its
    // life before the fixture object is destroyed. The tests use relative file names, which depend
    // on it.
    scratch_.emplace("palette-files");
  }
  void TearDown() override { scratch_.reset(); }

  static std::string contents(const fs::path& file) { return pc::testing::file_contents(file); }
  static void write_file(const fs::path& file, const std::string& bytes) { pc::testing::write_file(file, bytes); }
  // Building from iterators keeps zero bytes; a palette may contain them, and a C string would end
  // at the first.
  static std::string as_string(const Colours& colours) { return std::string(colours.begin(), colours.end()); }

 private:
  std::optional<pc::testing::ScratchDirectory> scratch_;
};

// The default palette as its table of ramps describes it: a run starts at a
// colour and adds the same step per entry; a pair gives two entries outright.
Colours default_palette_from_its_ramps() {
  // Both ends of a ramp belong to it, and a colour at entry i is start + step x (i - first). The
  // first ramp starts at (8, 0, 7) with step (5, 0, 2), so entry 12 is (58, 0, 27).
  struct Ramp {
    int first, last;
    uint8_t start[3];
    int step[3];
  };
  struct Pair {
    int first;
    uint8_t colour[3], next[3];
  };
  const Ramp ramps[] = {
      {2, 12, {8, 0, 7}, {5, 0, 2}},
      {13, 23, {0, 10, 0}, {0, 5, 0}},
      {24, 34, {0, 0, 20}, {0, 0, 4}},
      {35, 45, {8, 8, 3}, {5, 5, 3}},
      {46, 56, {10, 0, 10}, {5, 0, 5}},
      {57, 67, {0, 10, 10}, {0, 5, 5}},
      {70, 78, {20, 20, 20}, {5, 5, 5}},
      {79, 85, {20, 15, 10}, {5, 5, 5}},
      {88, 96, {10, 15, 20}, {5, 5, 5}},
      {97, 104, {20, 10, 5}, {5, 5, 5}},
      {105, 112, {20, 10, 20}, {5, 5, 5}},
      {115, 122, {25, 15, 20}, {5, 5, 5}},
      {123, 131, {15, 10, 20}, {5, 5, 5}},
      {132, 134, {24, 20, 16}, {3, 3, 3}},
      {135, 138, {34, 30, 26}, {3, 3, 3}},
      {139, 141, {47, 43, 39}, {3, 3, 3}},
      {144, 148, {63, 15, 15}, {0, 6, 6}},
      {153, 159, {63, 25, 10}, {0, 5, 5}},
      {160, 166, {20, 30, 10}, {5, 5, 5}},
      {173, 175, {51, 47, 55}, {4, 4, 4}},
      {186, 191, {14, 24, 34}, {4, 4, 4}},
      {192, 198, {0, 15, 10}, {0, 5, 5}},
      {201, 207, {30, 16, 16}, {4, 4, 4}},
      {208, 215, {6, 16, 16}, {4, 4, 4}},
      {216, 223, {15, 25, 63}, {5, 5, 0}},
      {224, 231, {20, 20, 0}, {6, 6, 0}},
      {232, 238, {10, 10, 5}, {7, 7, 7}},
      {249, 251, {28, 24, 20}, {8, 8, 8}},
  };
  const Pair pairs[] = {
      {0, {0, 0, 0}, {63, 63, 63}},
      {68, {4, 4, 4}, {15, 15, 15}},
      {86, {55, 50, 40}, {60, 55, 50}},
      {113, {60, 55, 60}, {20, 10, 15}},
      {142, {59, 55, 51}, {63, 59, 55}},
      {149, {63, 44, 39}, {63, 51, 51}},
      {151, {63, 57, 57}, {63, 20, 5}},
      {167, {55, 63, 45}, {34, 30, 38}},
      {169, {37, 33, 41}, {41, 37, 45}},
      {171, {44, 40, 48}, {47, 43, 51}},
      {176, {0, 63, 63}, {0, 63, 56}},
      {178, {0, 63, 47}, {0, 63, 45}},
      {180, {0, 63, 38}, {0, 63, 32}},
      {182, {0, 63, 24}, {0, 63, 30}},
      {184, {10, 15, 25}, {10, 20, 30}},
      {199, {0, 50, 44}, {26, 12, 12}},
      {239, {60, 56, 52}, {56, 40, 32}},
      {241, {40, 24, 16}, {32, 16, 8}},
      {243, {40, 0, 8}, {56, 48, 8}},
      {245, {0, 24, 16}, {8, 32, 12}},
      {247, {8, 48, 24}, {20, 16, 12}},
      {252, {23, 33, 43}, {60, 60, 60}},
      {254, {45, 45, 45}, {20, 20, 20}},
  };
  Colours out{};
  std::array<bool, 256> seen{};
  for (const Ramp& ramp : ramps) {
    for (int i = ramp.first; i <= ramp.last; ++i) {
      for (int c = 0; c < 3; ++c) out[3 * i + c] = static_cast<uint8_t>(ramp.start[c] + ramp.step[c] * (i - ramp.first));
      seen[i] = true;
    }
  }
  for (const Pair& pair : pairs) {
    for (int c = 0; c < 3; ++c) {
      // The first colour goes to entry pair.first and the second to the entry after it, three
      // bytes further on.
      out[3 * pair.first + c] = pair.colour[c];
      out[3 * pair.first + 3 + c] = pair.next[c];
    }
    seen[pair.first] = seen[pair.first + 1] = true;
  }
  // An entry left out of both tables would silently stay black, so each must have been marked. The
  // check is an EXPECT because ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(seen[i]) << "entry " << i << " missing from the table";
  return out;
}

TEST_F(PaletteFiles, MissingFileGivesTheDefaultPaletteInMainPalAndOnScreen) {
  write_buffer(Img_Pal, pattern(1));
  // The array is writable, so the extension may be added in place: 12 characters, 4 for ".pal" and
  // the zero need 17 of its 32 bytes.
  char name[32] = "no-such-file";
  Load_Pal(name);
  const Colours main = read_buffer(Main_Pal);
  EXPECT_EQ(main, default_palette_from_its_ramps());
  EXPECT_EQ(dac_contents(), main);
  // The fallback must go to Main_Pal and the DAC only, so Img_Pal keeps its pattern.
  EXPECT_EQ(read_buffer(Img_Pal), pattern(1));
  // The ends the table names.
  EXPECT_EQ(std::vector<int>(main.begin(), main.begin() + 9), (std::vector<int>{0, 0, 0, 63, 63, 63, 8, 0, 7}));
  EXPECT_EQ(std::vector<int>(main.end() - 3, main.end()), (std::vector<int>{20, 20, 20}));
}

TEST_F(PaletteFiles, LoadPalShowsTheFileWhateverPaletteSetHolds) {
  write_file("shown.pal", as_string(pattern(2)));
  write_buffer(Img_Pal, pattern(3));
  PALETTE_SET = 0;
  char name[16] = "shown";
  Load_Pal(name);
  // PALETTE_SET is global and would otherwise stay 0 after this load.
  PALETTE_SET = 1;
  EXPECT_EQ(read_buffer(Main_Pal), pattern(2));
  EXPECT_EQ(dac_contents(), pattern(2));
  EXPECT_EQ(read_buffer(Img_Pal), pattern(3));
}

TEST_F(PaletteFiles, SavedMainPalLoadsBackByteForByte) {
  write_buffer(Main_Pal, pattern(4));
  char name[16] = "round";
  Save_Pal(name);
  // The caller's buffer now carries the extension. The later Load_Pal finds a dot in it and uses
  // the name unchanged.
  EXPECT_STREQ(name, "round.pal");
  EXPECT_EQ(contents("round.pal"), as_string(pattern(4)));
  // Both copies are cleared, so the colours checked at the end can only come from the file.
  write_buffer(Main_Pal, filled(0));
  load_dac(filled(0));
  Load_Pal(name);
  EXPECT_EQ(read_buffer(Main_Pal), pattern(4));
  EXPECT_EQ(dac_contents(), pattern(4));
}

TEST_F(PaletteFiles, SavePalWritesMainPalNotWhatTheDacShows) {
  write_buffer(Main_Pal, pattern(5));
  write_buffer(Img_Pal, filled(0));
  // Mixing halfway toward black leaves the DAC and Main_Pal with different colours, so the saved
  // bytes tell which of the two was written.
  Mix(Main_Pal, Img_Pal, 128);
  char name[16] = "ref.pal";
  Save_Pal(name);
  EXPECT_EQ(contents("ref.pal"), as_string(pattern(5)));
}

TEST_F(PaletteFiles, CallerPalettesRoundTripWithoutTouchingMainPalOrTheDac) {
  // Three different patterns in Main_Pal, the DAC and Img_Pal make a save from the wrong source,
  // or a load into the wrong place, visible.
  write_buffer(Main_Pal, pattern(6));
  load_dac(pattern(7));
  write_buffer(Img_Pal, pattern(8));
  char name[16] = "mine";
  Save_APal(name, Img_Pal);
  EXPECT_EQ(contents("mine.pal"), as_string(pattern(8)));
  write_buffer(Temp_Pal, filled(0));
  Load_APal(name, Temp_Pal);
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(8));
  EXPECT_EQ(read_buffer(Main_Pal), pattern(6));
  EXPECT_EQ(dac_contents(), pattern(7));
}

TEST_F(PaletteFiles, ShortFileFillsOnlyTheBeginning) {
  const Colours file = pattern(9);
  // 300 bytes are the first 100 entries; the remaining 468 bytes of the target must keep their old
  // value.
  write_file("short.pal", std::string(file.begin(), file.begin() + 300));
  write_buffer(Temp_Pal, filled(0x2A));
  Load_APal("short.pal", Temp_Pal);
  Colours expected = filled(0x2A);
  std::copy(file.begin(), file.begin() + 300, expected.begin());
  EXPECT_EQ(read_buffer(Temp_Pal), expected);

  write_buffer(Main_Pal, filled(0x15));
  Load_Pal("short.pal");
  expected = filled(0x15);
  std::copy(file.begin(), file.begin() + 300, expected.begin());
  EXPECT_EQ(read_buffer(Main_Pal), expected);
  // Load_Pal sends the whole of Main_Pal to the screen, so entries 100 and up show the old 0x15
  // and not the default palette.
  EXPECT_EQ(dac_contents(), expected);
}

TEST_F(PaletteFiles, LongerFileGivesItsFirst768Bytes) {
  // The 100 extra bytes must be ignored: a palette buffer takes 768 bytes, and reading on would
  // write past its end.
  write_file("long.pal", as_string(pattern(10)) + std::string(100, '\x3F'));
  Load_Pal("long");
  EXPECT_EQ(read_buffer(Main_Pal), pattern(10));
}

TEST_F(PaletteFiles, FilesThatCannotOpenChangeNothing) {
  write_buffer(Temp_Pal, pattern(11));
  // Unlike Load_Pal, Load_APal has no default to fall back on and leaves the caller's buffer as it
  // was.
  Load_APal("absent", Temp_Pal);
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(11));
  Save_APal("no-such-dir/x.pal", Temp_Pal);
  Save_Pal("no-such-dir/y.pal");
  EXPECT_FALSE(fs::exists("no-such-dir"));
}

TEST_F(PaletteFiles, DirectoriesAndFifosAreFilesThatDoNotOpen) {
  fs::create_directory("folder.pal");
  // Mode 0600 lets the owner read and write the FIFO, so it is turned down for its type and not
  // for lack of permission.
  ASSERT_EQ(::mkfifo("pipe.pal", 0600), 0);
  // Each is named with and without its extension, since completing the name leads to the same
  // directory or FIFO.
  for (const char* name : {"folder", "folder.pal", "pipe", "pipe.pal"}) {
    SCOPED_TRACE(name);
    write_buffer(Temp_Pal, pattern(15));
    Load_APal(name, Temp_Pal);  // a FIFO without a writer must not block
    EXPECT_EQ(read_buffer(Temp_Pal), pattern(15));
    // Refilling Main_Pal each time keeps the default palette of the previous round from passing as
    // the result of this one.
    write_buffer(Main_Pal, pattern(16));
    Load_Pal(name);
    EXPECT_EQ(read_buffer(Main_Pal), default_palette_from_its_ramps());
    Save_APal(name, Temp_Pal);  // nor may a save wait for a reader, or replace either
    Save_Pal(name);
  }
  // Saving must neither put a file inside the directory nor swap either object for a regular file.
  EXPECT_TRUE(fs::is_directory("folder.pal"));
  EXPECT_TRUE(fs::is_empty("folder.pal"));
  EXPECT_TRUE(fs::is_fifo("pipe.pal"));
}

TEST_F(PaletteFiles, AFailedSaveLeavesTheOldFileAsItWas) {
  // Old file, Main_Pal and Temp_Pal hold three different patterns, so even a partial overwrite by
  // either save would change the contents compared below.
  write_file("kept.pal", as_string(pattern(17)));
  write_buffer(Main_Pal, pattern(18));
  write_buffer(Temp_Pal, pattern(19));
  {
    // The limit lasts only for this block, so the checks and the last save run without it.
    pc::testing::FileSizeLimit disk_full(100);  // less than a palette's 768 bytes
    Save_Pal("kept");
    Save_APal("kept.pal", Temp_Pal);
  }
  EXPECT_EQ(contents("kept.pal"), as_string(pattern(17)));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.pal"}) << "no temporary file is left behind";
  // A save that failed must not stand in the way of a later one, which replaces the old contents
  // completely.
  Save_Pal("kept");
  EXPECT_EQ(contents("kept.pal"), as_string(pattern(18)));
}

TEST_F(PaletteFiles, DosNamesUseBackslashes) {
  fs::create_directory("PAL");
  write_buffer(Temp_Pal, pattern(20));
  // The doubled backslash is a single character in the buffer. The caller's text keeps it, and
  // only the path used to open the file has it turned into a slash.
  char name[32] = "PAL\\GAME";
  Save_APal(name, Temp_Pal);
  EXPECT_STREQ(name, "PAL\\GAME.pal");
  EXPECT_EQ(contents("PAL/GAME.pal"), as_string(pattern(20)));
  write_buffer(Temp_Pal, filled(0));
  Load_APal("PAL\\GAME.pal", Temp_Pal);
  EXPECT_EQ(read_buffer(Temp_Pal), pattern(20));
}

TEST_F(PaletteFiles, NameWithoutADotGetsTheExtensionInPlace) {
  struct Case {
    std::string name;
    size_t capacity;       // what the operation is told the buffer holds
    std::string buffer;    // the caller's text afterwards
    std::string file;      // the file created
  };
  // Completion in place needs the name's length + 4 + 1 bytes: "abc" needs exactly 8, "abcd" needs
  // 9. Lack of room affects only the caller's text, since the file still gets its extension.
  const Case cases[] = {
      {"colours", 16, "colours.pal", "colours.pal"},
      {"abc", 8, "abc.pal", "abc.pal"},            // exactly room for ".pal" and the zero
      {"abcd", 8, "abcd", "abcd.pal"},             // one byte short: the buffer stays as it was
      {"a.b", 16, "a.b", "a.b"},
      {"dir.d/plain", 16, "dir.d/plain", "dir.d/plain"},  // a dot in the directory part counts
      {"", 8, ".pal", ".pal"},
  };
  fs::create_directory("dir.d");
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\" in " + std::to_string(c.capacity) + " bytes");
    char buffer[32];
    // The real array has 32 bytes, more than any capacity passed, so a write past the stated
    // capacity lands on a '#' and is seen without damaging other memory.
    std::memset(buffer, '#', sizeof buffer);
    // The extra byte copies the terminating zero, which also makes the empty name a valid string.
    std::memcpy(buffer, c.name.c_str(), c.name.size() + 1);
    Save_APal(buffer, c.capacity, Img_Pal);
    EXPECT_EQ(std::string(buffer), c.buffer);
    for (size_t i = c.capacity; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " past the buffer";
    EXPECT_TRUE(fs::exists(c.file));
    fs::remove(c.file);
  }
}

TEST_F(PaletteFiles, UnterminatedNameIsReadOnlyUpToItsCapacity) {
  // Eight characters fill the array and leave no place for a zero, so only the capacity passed
  // along can stop the read.
  char buffer[8] = {'n', 'o', 'e', 'n', 'd', 'x', 'y', 'z'};
  write_buffer(Main_Pal, pattern(12));
  Save_Pal(buffer, sizeof buffer);
  EXPECT_TRUE(fs::exists("noendxyz.pal"));
  // The length is given because the buffer has no terminator. It is also too full for the
  // extension, so its text stays as it was.
  EXPECT_EQ(std::string(buffer, sizeof buffer), "noendxyz");
}

TEST_F(PaletteFiles, ConstNamesAreCompletedInACopy) {
  write_buffer(Main_Pal, pattern(13));
  // A string literal must not be written to, so the extension goes to a copy and the caller's text
  // is never changed.
  Save_Pal("constant");
  EXPECT_EQ(contents("constant.pal"), as_string(pattern(13)));
  write_buffer(Main_Pal, filled(0));
  Load_Pal("constant");
  EXPECT_EQ(read_buffer(Main_Pal), pattern(13));
}

TEST_F(PaletteFiles, FarNamesAreCompletedInThePcsMemory) {
  const pc::FarPtr<char> name = pc::far_malloc(32).as<char>();
  ASSERT_FALSE(name.is_null());
  // Each round starts from a buffer full of '#', followed by the text and its zero; the loop runs
  // to text.size() inclusive to copy that zero.
  auto put = [&](const std::string& text) {
    for (int i = 0; i < 32; ++i) name[i] = '#';
    for (size_t i = 0; i <= text.size(); ++i) name[static_cast<int32_t>(i)] = text.c_str()[i];
  };
  auto text_at = [&]() {
    std::string out;
    for (int i = 0; name[i] != 0 && i < 32; ++i) out += name[i];
    return out;
  };
  write_buffer(Main_Pal, pattern(14));
  put("farname");
  Save_Pal(name, 16);
  EXPECT_EQ(text_at(), "farname.pal");
  EXPECT_EQ(contents("farname.pal"), as_string(pattern(14)));
  // Removing the file makes the later existence check depend on the second save alone.
  fs::remove("farname.pal");

  put("farname");
  // "farname" and its zero fill these 8 bytes exactly, while the completed name needs 12. The file
  // is still named with the extension.
  Save_Pal(name, 8);  // no room: the PC's buffer is left as it was
  EXPECT_EQ(text_at(), "farname");
  for (int i = 8; i < 32; ++i) EXPECT_EQ(name[i], '#') << "byte " << i;
  EXPECT_TRUE(fs::exists("farname.pal"));

  write_buffer(Main_Pal, filled(0));
  // Loading with the same short capacity must complete the name the same way as saving did, or it
  // would miss the file and show the default palette.
  Load_Pal(name, 8);
  EXPECT_EQ(read_buffer(Main_Pal), pattern(14));
  pc::far_free(name);
}

}  // namespace
}  // namespace palette_test
