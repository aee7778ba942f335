// The scroller's memory: the debug log, a map loaded section by section with
// its header report, the buffers' release, and the files the loader refuses
// with a message and exit status 0.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "palette/palette.h"
#include "platform/machine/machine.h"
#include "tests/engine/scroll/scroll_fixture.h"

namespace scroll_test {
namespace {

// Checks the scroller's memory by writing map files into a scratch directory, loading them and
// comparing the printed text and the far buffers with what the files hold. report builds the four
// header lines a load prints first, with numbers passed as text so that a test can expect
// -2147483648. Refused files go two ways: through MemoryInit in a child process, which must exit
// with status 0, and through mapfile::load in the test's own process, where the buffers and the
// heap can still be looked at.
std::string report(const std::string& name, const std::string& map_x, const std::string& map_y,
                   const std::string& tile_size = "8", const std::string& tile_number = "1000") {
  return "Map.Name:" + name + "\nMap.MapX:" + map_x + ", Map.MapY:" + map_y + "\nMap.TileSize:" + tile_size +
         "\nMap.TileNumber:" + tile_number + "\n";
}

// Both lines come out before the cells are read, so a file cut short after its header still shows
// them ahead of its error.
constexpr char kBuffersOk[] = "MAP BUFFER...... Ok\nTILE BUFFER..... Ok\n";

std::vector<uint8_t> far_bytes(pc::FarPtr<uint8_t> p, size_t n) {
  std::vector<uint8_t> out(n);
  pc::far_copy_out(out.data(), p, n);
  return out;
}

// Suits only files that load: on a refused one MemoryInit ends the process, and the capture would
// never be handed back.
std::string load_report(Scroll& scroll, const char* name) {
  ::testing::internal::CaptureStdout();
  scroll.MemoryInit(name);
  return ::testing::internal::GetCapturedStdout();
}

class DebugLog : public ScrollTest {};

TEST_F(DebugLog, EveryScrollCreatesItEmptyAndTheDestructorClosesIt) {
  // Old content makes the size check below prove that the file is truncated, not merely opened.
  write_file("debug.dat", "left over from an earlier run");
  {
    Scroll scroll;
    EXPECT_EQ(scroll.ScrollCount, 0u);
    EXPECT_EQ(scroll.VirX, 0);
    EXPECT_EQ(scroll.CopyColumn, 2);
    EXPECT_EQ(scroll.WorkPage, 0);
    EXPECT_TRUE(my_file.is_open());
    EXPECT_TRUE(std::filesystem::exists("debug.dat"));
    EXPECT_EQ(std::filesystem::file_size("debug.dat"), 0u);
  }
  EXPECT_FALSE(my_file.is_open());
  {
    Scroll scroll;  // a second scroller opens it anew
    EXPECT_TRUE(my_file.is_open());
  }
  EXPECT_EQ(std::filesystem::file_size("debug.dat"), 0u);
}

TEST_F(DebugLog, OneThatIsAFifoIsNotOpened) {
  ASSERT_EQ(mkfifo("debug.dat", 0600), 0);
  // A reader is there, so that even a wrong open would not block the test.
  const int reader = open("debug.dat", O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open although no writer exists yet; without it this open would
  // itself wait for one.
  ASSERT_GE(reader, 0);
  {
    Scroll scroll;
    EXPECT_FALSE(my_file.is_open());
  }
  close(reader);
}

class MapLoad : public ScrollTest {};

// The 3 x 25 map: tiles at 189, attributes at 64189, palette at 64489.
TEST_F(MapLoad, SmallMapHasItsSectionsWhereTheLayoutPutsThem) {
  map header{};
  // The local variable hides the function header, hence the qualified name. The temporary string
  // lives until the end of this full expression, long enough for the call to read its bytes.
  ASSERT_TRUE(mapfile::parse_header(reinterpret_cast<const uint8_t*>(scroll_test::header("SMALL", 3, 25).data()),
                                    mapfile::kHeaderBytes, header));
  const mapfile::Layout at = mapfile::layout(header);
  // The header takes 13 + 13 + 4 + 4 + 1 + 4 = 39 bytes. Then come 3 x 25 cells of 2 bytes (150),
  // 1000 tiles of 64 bytes (64000), 4 attribute bytes a cell (300) and 768 palette bytes.
  EXPECT_EQ(at.cells, 39u);
  EXPECT_EQ(at.tiles, 189u);
  EXPECT_EQ(at.attributes, 64189u);
  EXPECT_EQ(at.palette, 64489u);
  EXPECT_EQ(at.end, 65257u);
  const std::string file = map_file(3, 25, "SMALL");
  ASSERT_EQ(file.size(), at.end);

  write_file("small.map", file);
  Scroll scroll;
  EXPECT_EQ(load_report(scroll, "small.map"), report("SMALL", "3", "25") + kBuffersOk);
  EXPECT_EQ(scroll.MapX, 3u);
  EXPECT_EQ(scroll.MapY, 25u);
  EXPECT_EQ(scroll.DataOrder, 1000);
  EXPECT_EQ(far_bytes(scroll.TileDataBuf, 64000),
            std::vector<uint8_t>(file.begin() + at.tiles, file.begin() + at.attributes));
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(Img_Pal[i], palette_byte(i)) << i;
    ASSERT_EQ(Main_Pal[i], palette_byte(i)) << i;
  }
  uint8_t rgb[3];
  // Entry 255 is the last colour, and its blue is palette byte 3 x 255 + 2 = 767, here 60. It
  // shows that the load also sets the DAC.
  pc::machine().vga().dac_entry(255, rgb);
  EXPECT_EQ(rgb[2], palette_byte(767));
  scroll.MemoryFree();
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(MapLoad, CellsTurnFromRowsInTheFileToColumnsInMemory) {
  write_file("cells.map", map_file(3, 25));
  Scroll scroll;
  load_report(scroll, "cells.map");
  const std::vector<uint8_t> cells = far_bytes(scroll.MapDataBuf, 3 * 25 * 2);
  // The cell stored second in the file, row 0 of column 1, is cell MapY.
  EXPECT_EQ(cells[2 * 25], 1);
  EXPECT_EQ(cells[2 * 25 + 1], 0);
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t r = 0; r < 25; ++r) {
      // Column 2, row 3 sits at byte (2 x 25 + 3) x 2 = 106 in memory and holds 0x0302. In the
      // file the same cell is (3 x 3 + 2) x 2 = 22 bytes into the cells.
      const size_t at = (c * 25 + r) * 2;
      ASSERT_EQ(cells[at] | cells[at + 1] << 8, cell_value(c, r)) << "column " << c << " row " << r;
    }
  scroll.MemoryFree();
}

TEST_F(MapLoad, TileNumberTooSmallForTheSheetStillKeepsEveryBlockInItsBuffer) {
  write_file("few.map", map_file(2, 25, "FEW", 16));
  Scroll scroll;
  EXPECT_EQ(load_report(scroll, "few.map"), report("FEW", "2", "25", "8", "16") + kBuffersOk);
  EXPECT_EQ(scroll.DataOrder, 1000);
  // The last byte of the last tile, 17, is there although the header claims 16 tiles: the sheet's
  // size does not follow that number.
  EXPECT_EQ(scroll.TileDataBuf[999 * 64 + 63], tile_byte(999, 63));
  scroll.MemoryFree();
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// 32768 x 1 cells of 2 bytes make 65536 bytes, the largest size accepted; the last cell starts at
// offset 65534.
TEST_F(MapLoad, CellsOfExactlyOneSegmentLoad) {
  write_file("wide.map", map_file(32768, 1, "WIDE"));
  Scroll scroll;
  EXPECT_EQ(load_report(scroll, "wide.map"), report("WIDE", "32768", "1") + kBuffersOk);
  EXPECT_EQ(scroll.MapDataBuf[2 * 32767], cell_value(32767, 0) & 0xFF);
  scroll.MemoryFree();
}

TEST_F(MapLoad, LoadingAgainReleasesTheFirstBuffersAndFreeingTwiceIsHarmless) {
  write_file("a.map", map_file(3, 25));
  Scroll scroll;
  load_report(scroll, "a.map");
  // No MemoryFree comes between the loads, so the heap check at the end fails if the second load
  // drops the first pair of buffers.
  load_report(scroll, "a.map");
  scroll.MemoryFree();
  EXPECT_TRUE(scroll.MapDataBuf.is_null());
  EXPECT_TRUE(scroll.TileDataBuf.is_null());
  scroll.MemoryFree();
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(MapLoad, DosNameWithBackslashesOpensTheHostPath) {
  std::filesystem::create_directory("maps");
  write_file("maps/dos.map", map_file(1, 25, "DOS"));
  Scroll scroll;
  EXPECT_EQ(load_report(scroll, "maps\\dos.map"), report("DOS", "1", "25") + kBuffersOk);
  scroll.MemoryFree();
}

TEST_F(MapLoad, NameWithoutZeroOrWithControlBytesIsReportedWithinItsField) {
  std::string file = map_file(1, 25);
  file.replace(0, 13, "ABCDEFGHIJKL\x1B");  // no zero byte, an escape at the end
  write_file("odd.map", file);
  Scroll scroll;
  EXPECT_EQ(load_report(scroll, "odd.map"), report("ABCDEFGHIJKL\\x1B", "1", "25") + kBuffersOk);
  scroll.MemoryFree();
}

// Every refused file: what the program prints, then exit status 0.
struct Refused {
  const char* label;
  std::optional<std::string> file;  // none: no file at all
  std::string output;
  uint32_t keep_free = 0;  // nonzero: the far heap keeps only this much
};

// GoogleTest calls this to print a parameter; the label stands in for a file of some 64 KB.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.label; }

std::string cut(std::string file, size_t bytes) { return file.substr(0, bytes); }

std::string with_tile_size(uint8_t size) {
  std::string file = map_file(3, 25);
  file[34] = static_cast<char>(size);
  return file;
}

class RefusedMap : public ScrollTest, public ::testing::WithParamInterface<Refused> {};

// Fills the far heap so that only about `bytes` stay free.
void keep_only(uint32_t bytes) {
  // The free count is read again after each block, because one allocation need not bring it down
  // to the mark. The blocks are not released here; SetUp boots the machine anew for the next test.
  for (;;) {
    const uint32_t left = pc::far_core_left();
    if (left <= bytes) return;
    ASSERT_FALSE(pc::far_malloc(left - bytes).is_null());
  }
}

TEST_P(RefusedMap, PrintsWhyAndExitsWithStatusZero) {
  const Refused& c = GetParam();
  if (c.file) write_file("refused.map", *c.file);
  // The statement runs in a child process, so the filled heap and the redirected stdout do not
  // reach later tests. The flush comes before dup2 so that text already buffered does not end up
  // in the output compared.
  EXPECT_EXIT(
      {
        if (c.keep_free) keep_only(c.keep_free);
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // what it prints, where the death test reads
        Scroll scroll;
        scroll.MemoryInit("refused.map");
      },
      ::testing::ExitedWithCode(0), ::testing::Eq(c.output));
}

// The load itself, in the process: the lines before the failure printed, the
// failure's line handed back, no block kept.
TEST_P(RefusedMap, LoadHandsBackTheFailingLineAndKeepsNoBlock) {
  const Refused& c = GetParam();
  if (c.file) write_file("refused.map", *c.file);
  if (c.keep_free) keep_only(c.keep_free);
  // Taken after keep_only, so the filler blocks do not count as blocks the load kept.
  const uint32_t free_before = pc::far_core_left();
  Scroll scroll;
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  const std::string line = mapfile::load(scroll, "refused.map");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(printed + line, c.output);
  EXPECT_TRUE(scroll.MapDataBuf.is_null());
  EXPECT_TRUE(scroll.TileDataBuf.is_null());
  EXPECT_EQ(pc::far_core_left(), free_before);
}

const std::string kSmall = map_file(3, 25);
const std::string kSmallReport = report("TEST", "3", "25");

// The cuts fall one byte short of a section's end: 38 of 39 for the header, 188 of 189 for the
// cells, 64188 of 64189 for the tiles, 65256 of 65257 for the palette. A cut at 64300, inside the
// attributes, is reported as a palette error. 1311 x 25 cells need 65550 bytes, just over 65536,
// and a bare header is enough there as the refusal comes before the cells are read. A heap of 100
// bytes cannot hold 150 bytes of cells; 32000 holds them but not the 64000 of tiles.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedMap,
    ::testing::Values(
        Refused{"Missing", std::nullopt, "Cannot open refused.map file.\n"},
        Refused{"ShortHeader", cut(kSmall, 38), "Cannot read MAP file.\n"},
        Refused{"EmptyFile", "", "Cannot read MAP file.\n"},
        Refused{"TileSizeZero", with_tile_size(0), report("TEST", "3", "25", "0") +
                                                       "Cannot use MAP tile size 0: tiles are 8 x 8.\n"},
        Refused{"TileSizeSixteen", with_tile_size(16), report("TEST", "3", "25", "16") +
                                                           "Cannot use MAP tile size 16: tiles are 8 x 8.\n"},
        Refused{"NoColumns", map_file(0, 25), report("TEST", "0", "25") + "MAP has no cells.\n"},
        Refused{"CellsOverOneSegment", header("TEST", 1311, 25), report("TEST", "1311", "25") +
                                                                     "MAP cells do not fit in 64 KB.\n"},
        // 2 x MapX x MapY wraps to 0 in 32 bits.
        Refused{"CellCountThatWraps", header("TEST", 0x80000000u, 2),
                report("TEST", "-2147483648", "2") + "MAP cells do not fit in 64 KB.\n"},
        Refused{"EndsInTheCells", cut(kSmall, 39 + 149), kSmallReport + kBuffersOk + "Cannot read MAP cells.\n"},
        Refused{"EndsInTheTiles", cut(kSmall, 64188), kSmallReport + kBuffersOk + "Cannot read MAP tiles.\n"},
        Refused{"EndsInTheAttributes", cut(kSmall, 64300), kSmallReport + kBuffersOk + "Cannot read MAP palette.\n"},
        Refused{"EndsInThePalette", cut(kSmall, 65256), kSmallReport + kBuffersOk + "Cannot read MAP palette.\n"},
        Refused{"NoMapMemory", kSmall, kSmallReport + "Not enough MAP memory .\n", 100},
        Refused{"NoTileMemory", kSmall, kSmallReport + "MAP BUFFER...... Ok\nNot enough TILE memory .\n", 32000}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.label); });

// On Linux a directory can be opened for reading and only the reads fail, so this pins the message
// to the one for a missing file, not the one for a short header.
TEST_F(ScrollTest, DirectoryNamedAsTheMapIsAFileThatDoesNotOpen) {
  std::filesystem::create_directory("dir.map");
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Scroll scroll;
        scroll.MemoryInit("dir.map");
      },
      ::testing::ExitedWithCode(0), ::testing::Eq("Cannot open dir.map file.\n"));
}

}  // namespace
}  // namespace scroll_test
