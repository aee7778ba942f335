// Scan-out of the 256-colour modes into a 320 x 200 frame.
#include <gtest/gtest.h>

#include "platform/vga/frame.h"
#include "platform/vga/dac.h"
#include "tests/platform/vga/vga_fixture.h"

namespace vgatest {
namespace {

using Rgb = std::vector<uint8_t>;

Rgb at(const pc::Frame& f, int x, int y) {
  const uint8_t* p = f.pixel(x, y);
  return {p[0], p[1], p[2]};
}

class ScanOutTest : public VgaTest {
 protected:
  void SetUp() override {
    // Entry i shows red i/4, green 63 - i/4, blue i % 64: every entry distinct.
    out(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
      out(0x3C9, static_cast<uint8_t>(i / 4));
      out(0x3C9, static_cast<uint8_t>(63 - i / 4));
      out(0x3C9, static_cast<uint8_t>(i % 64));
    }
  }
  static Rgb colour(int index) {
    auto to8 = [](int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
    return {to8(index / 4), to8(63 - index / 4), to8(index % 64)};
  }
  // Virtual pixel (x, row) of an unchained screen with `bytes_per_line` bytes a plane line.
  void put(int x, int row, int bytes_per_line, uint8_t colour) {
    vga.set_plane_byte(x & 3, static_cast<uint16_t>(row * bytes_per_line + (x >> 2)), colour);
  }
  void set_start(uint16_t address) {
    outw(0x3D4, static_cast<uint16_t>(0x0D | (address & 0xFF) << 8));
    outw(0x3D4, static_cast<uint16_t>(0x0C | (address & 0xFF00)));
  }
  void set_panning(uint8_t value) {
    in(0x3DA);
    out(0x3C0, 0x33);
    out(0x3C0, value);
  }
  // Each unchained row r of an 80-byte screen filled with colour r.
  void rows_by_number() {
    for (int r = 0; r < 256; ++r)
      for (int b = 0; b < 80; ++b)
        for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, static_cast<uint16_t>(r * 80 + b), static_cast<uint8_t>(r));
  }
  pc::Frame frame;
};

TEST(DacConversion, SixBitValuesSpreadOverTheFullEightBitRange) {
  EXPECT_EQ(pc::dac_to_8bit(0), 0);
  EXPECT_EQ(pc::dac_to_8bit(63), 255);
  EXPECT_EQ(pc::dac_to_8bit(32), 130);
  EXPECT_EQ(pc::dac_to_8bit(1), 4);
}

// The host's fastest lookup gives the frame the portable one gives, byte for
// byte: random planes and palette, chained and unchained, every panning, a
// pel mask, and a display narrower than the frame.
TEST_F(ScanOutTest, EveryPixelLookupGivesTheSameFrame) {
  if (pc::best_pixel_lookup() == pc::PixelLookup::Portable) GTEST_SKIP() << "this host has only the portable lookup";
  uint32_t seed = 12345;
  const auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 0x10000; ++o) vga.set_plane_byte(p, static_cast<uint16_t>(o), next());
  out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) out(0x3C9, next() & 63);
  const auto same_frames = [&](const char* what) {
    pc::Frame portable, fast;
    const pc::PcTime start = vga.next_frame_start(host.time);
    host.time = start;
    ASSERT_TRUE(vga.compose_frame(start, portable, pc::PixelLookup::Portable));
    ASSERT_TRUE(vga.compose_frame(start, fast, pc::PixelLookup::Avx512Vbmi));
    EXPECT_TRUE(portable.rgb == fast.rgb) << what;
  };
  same_frames("chained");
  unchain();
  for (uint8_t pan = 0; pan < 8; pan += 2) {
    set_panning(pan);
    set_start(pan * 37u);
    same_frames("unchained, panned");
  }
  out(0x3C6, 0x3F);
  same_frames("pel mask 3F");
  outw(0x3D4, 0x2011);  // unprotect the horizontal registers
  outw(0x3D4, 0x3B01);  // 60 characters displayed: 240 pixels
  same_frames("narrow display");
}

// Every pixel of an unchained frame is the DAC colour of its plane byte, with
// each lookup: random planes, each panning (the rows' pixels start at any of
// the four planes), and a display 240 pixels wide with the border beside it.
TEST_F(ScanOutTest, EveryPixelShowsTheColourOfItsPlaneByte) {
  uint32_t seed = 777;
  std::vector<uint8_t> planes(4 * 0x10000);
  for (int p = 0; p < 4; ++p)
    for (uint32_t o = 0; o < 0x10000; ++o) {
      planes[p * 0x10000 + o] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
      vga.set_plane_byte(p, static_cast<uint16_t>(o), planes[p * 0x10000 + o]);
    }
  unchain();
  set_attribute(0x11, 0x55);
  const auto check = [&](pc::PixelLookup lookup, int width, int shift, uint16_t start, const char* what) {
    pc::Frame shown;
    const pc::PcTime begin = vga.next_frame_start(host.time);
    host.time = begin;
    ASSERT_TRUE(vga.compose_frame(begin, shown, lookup));
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const int v = x + shift;
        const Rgb want = x < width ? colour(planes[(v & 3) * 0x10000 + ((start + y * 80 + (v >> 2)) & 0xFFFF)])
                                   : colour(0x55);
        if (at(shown, x, y) != want) {
          ADD_FAILURE() << what << ": pixel " << x << ", " << y << " of lookup " << int(lookup) << ", shift "
                        << shift;
          return;
        }
      }
  };
  for (pc::PixelLookup lookup : {pc::PixelLookup::Portable, pc::best_pixel_lookup()}) {
    outw(0x3D4, 0x4F01);  // 80 characters displayed: 320 pixels
    for (int shift = 0; shift < 4; ++shift) {
      const auto start = static_cast<uint16_t>(shift * 37 + 1);
      set_start(start);
      set_panning(static_cast<uint8_t>(2 * shift));
      check(lookup, 320, shift, start, "full width");
    }
    outw(0x3D4, 0x2011);  // unprotect the horizontal registers
    outw(0x3D4, 0x3B01);  // 60 characters displayed: 240 pixels
    check(lookup, 240, 3, 112, "narrow display");
  }
}

TEST_F(ScanOutTest, ChainedMode13hShowsEachByteAsAPixel) {
  for (int x = 0; x < 320; ++x) wb(0xA000, static_cast<uint16_t>(x), static_cast<uint8_t>(x));
  wb(0xA000, 199 * 320 + 319, 0x77);
  ASSERT_TRUE(compose_next(frame));
  for (int x : {0, 1, 2, 3, 4, 100, 255, 319}) EXPECT_EQ(at(frame, x, 0), colour(x & 0xFF)) << x;
  EXPECT_EQ(at(frame, 0, 1), colour(0));
  EXPECT_EQ(at(frame, 319, 199), colour(0x77));
}

TEST_F(ScanOutTest, UnchainedWithOffset82StartAddressAndPanningShowsTheScrolledWindow) {
  // A 656-pixel virtual screen (164 bytes a plane line), scrolled to x = 331.
  unchain();
  outw(0x3D4, 0x5213);
  for (int row = 0; row < 3; ++row)
    for (int x = 320; x < 340; ++x) put(x, row, 164, static_cast<uint8_t>(x - 320 + row * 40));
  set_start(82);
  set_panning(6);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(331 - 320));
  EXPECT_EQ(at(frame, 1, 0), colour(332 - 320));
  EXPECT_EQ(at(frame, 5, 0), colour(336 - 320));
  EXPECT_EQ(at(frame, 0, 1), colour(331 - 320 + 40));
  EXPECT_EQ(at(frame, 0, 2), colour(331 - 320 + 80));
}

TEST_F(ScanOutTest, PanningShiftsByHalfTheValueIn256ColourMode) {
  unchain();
  for (int x = 0; x < 8; ++x) put(x, 0, 80, static_cast<uint8_t>(10 + x));
  for (uint8_t value : {0, 2, 4, 6}) {
    set_panning(value);
    ASSERT_TRUE(compose_next(frame));
    EXPECT_EQ(at(frame, 0, 0), colour(10 + value / 2)) << int(value);
  }
}

TEST_F(ScanOutTest, StartAddressChangesShowOnlyAfterTheNextRetrace) {
  unchain();
  put(0, 0, 80, 1);
  put(0, 1, 80, 2);
  ASSERT_TRUE(compose_next(frame));
  set_start(80);
  // The frame that starts now still uses the address latched before the write.
  EXPECT_TRUE(vga.compose_frame(host.time, frame));
  EXPECT_EQ(at(frame, 0, 0), colour(1));
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(2));
}

TEST_F(ScanOutTest, EachRowOf13hIsScannedTwice) {
  unchain();
  rows_by_number();
  ASSERT_TRUE(compose_next(frame));
  for (int y : {0, 1, 2, 150, 199}) EXPECT_EQ(at(frame, 7, y), colour(y)) << y;
}

struct ScanCase {
  uint8_t max_scan_line;
  std::vector<std::pair<int, int>> frame_row_to_memory_row;
};

class ScanLineTest : public ScanOutTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanLineTest, MaximumScanLineAndDoubleScanDecideHowOftenARowRepeats) {
  unchain();
  rows_by_number();
  set_register(0x3D4, 0x09, GetParam().max_scan_line);
  ASSERT_TRUE(compose_next(frame));
  for (auto [y, row] : GetParam().frame_row_to_memory_row) EXPECT_EQ(at(frame, 0, y), colour(row)) << y;
}

// 400 scan lines are shown as 200 frame rows, one frame row per two lines.
INSTANTIATE_TEST_SUITE_P(Cases, ScanLineTest,
                         ::testing::Values(ScanCase{0x40, {{0, 0}, {1, 2}, {2, 4}, {99, 198}}},   // one line a row
                                           ScanCase{0x80, {{0, 0}, {1, 1}, {2, 2}, {199, 199}}},  // double scan
                                           ScanCase{0x81, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {199, 99}}},
                                           ScanCase{0x43, {{0, 0}, {1, 0}, {2, 1}, {5, 2}}}));

TEST_F(ScanOutTest, LineCompareRestartsTheDisplayAtAddressZero) {
  unchain();
  rows_by_number();
  set_start(50 * 80);
  set_register(0x3D4, 0x18, 199);  // line compare 199: bits 8 and 9 cleared below
  set_register(0x3D4, 0x07, static_cast<uint8_t>(get_register(0x3D4, 0x07) & ~0x10));
  set_register(0x3D4, 0x09, static_cast<uint8_t>(get_register(0x3D4, 0x09) & ~0x40));
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(50));
  EXPECT_EQ(at(frame, 0, 99), colour(149));
  EXPECT_EQ(at(frame, 0, 100), colour(0));
  EXPECT_EQ(at(frame, 0, 199), colour(99));
}

TEST_F(ScanOutTest, LineCompareTakesItsHighBitsFromOverflowAndMaximumScanLine) {
  unchain();
  rows_by_number();
  set_start(20 * 80);
  set_register(0x3D4, 0x18, 0x05);  // 0x105 = line 261: frame row 131 starts at address 0
  set_register(0x3D4, 0x07, static_cast<uint8_t>(get_register(0x3D4, 0x07) | 0x10));
  set_register(0x3D4, 0x09, static_cast<uint8_t>(get_register(0x3D4, 0x09) & ~0x40));
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 130), colour(150));
  EXPECT_EQ(at(frame, 0, 131), colour(0));
}

TEST_F(ScanOutTest, PanningStopsAtLineCompareWhenAttributeModeBit5IsSet) {
  unchain();
  for (int x = 0; x < 8; ++x) {
    put(x, 0, 80, static_cast<uint8_t>(20 + x));
    put(x, 100, 80, static_cast<uint8_t>(40 + x));
  }
  set_start(100 * 80);
  set_register(0x3D4, 0x18, 0x63);  // line 99: frame row 50 shows row 0
  set_register(0x3D4, 0x07, static_cast<uint8_t>(get_register(0x3D4, 0x07) & ~0x10));
  set_register(0x3D4, 0x09, static_cast<uint8_t>(get_register(0x3D4, 0x09) & ~0x40));
  set_panning(4);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(42));
  EXPECT_EQ(at(frame, 0, 50), colour(22));  // panned as the top
  set_attribute(0x10, 0x61);
  set_panning(4);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(42));
  EXPECT_EQ(at(frame, 0, 50), colour(20));  // not panned below the split
}

// The line compare across the 400 scan lines of 13h (each row shown twice):
// the split region starts on the line after the one that matches, and the
// frame shows the first scan line of each row.
struct SplitCase {
  const char* name;
  uint16_t line_compare;
  uint16_t start_address;
  uint8_t panning;           // pel panning value; the compatibility bit is set
  int first_split_row;       // the first frame row at address 0; 200 for none
  int split_row_offset;      // frame row first_split_row + k shows memory row k + this
};

class SplitTest : public ScanOutTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, TheSplitRegionStartsAtAddressZeroUnpanned) {
  const SplitCase& c = GetParam();
  unchain();
  // Memory row r (80 bytes) holds colour r at pixel 0 and colour r + 128 at
  // pixel 1, so that panning by a pixel shows.
  for (int r = 0; r < 128; ++r) {
    for (int b = 0; b < 80; ++b)
      for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, static_cast<uint16_t>(r * 80 + b), static_cast<uint8_t>(r));
    vga.set_plane_byte(1, static_cast<uint16_t>(r * 80), static_cast<uint8_t>(r + 128));
  }
  // The page: memory rows from the start address hold colour 200 + (row & 31)
  // at pixel 0 and 100 at pixel 1.
  for (int r = 0; r < 200; ++r) {
    const uint16_t row = static_cast<uint16_t>(c.start_address + r * 80);
    if (row < 128 * 80) continue;  // a page at address 0 is the split region itself
    for (int b = 0; b < 80; ++b)
      for (int p = 0; p < 4; ++p) vga.set_plane_byte(p, static_cast<uint16_t>(row + b), static_cast<uint8_t>(200 + (r & 31)));
    vga.set_plane_byte(1, row, 100);
  }
  set_start(c.start_address);
  set_register(0x3D4, 0x18, static_cast<uint8_t>(c.line_compare));
  set_register(0x3D4, 0x07,
               static_cast<uint8_t>((get_register(0x3D4, 0x07) & ~0x10) | ((c.line_compare >> 4) & 0x10)));
  set_register(0x3D4, 0x09,
               static_cast<uint8_t>((get_register(0x3D4, 0x09) & ~0x40) | ((c.line_compare >> 3) & 0x40)));
  set_attribute(0x10, 0x61);
  set_panning(c.panning);
  ASSERT_TRUE(compose_next(frame));
  const int shift = c.panning / 2;
  for (int y = 0; y < 200; ++y) {
    if (y < c.first_split_row) {
      const int page_row = c.start_address < 128 * 80 ? c.start_address / 80 + y : -1;
      const Rgb expected = page_row >= 0 ? colour(shift == 1 ? page_row + 128 : page_row)
                                         : colour(shift == 1 ? 100 : 200 + (y & 31));
      ASSERT_EQ(at(frame, 0, y), expected) << "page row " << y;
    } else {
      const int row = y - c.first_split_row + c.split_row_offset;
      if (row >= 128) break;  // the page's memory from here
      ASSERT_EQ(at(frame, 0, y), colour(row)) << "split row " << y << " (not panned)";
      ASSERT_EQ(at(frame, 1, y), colour(row + 128)) << "split row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        // The first scan line: line 0 shows the page, line 1 on the split, so
        // frame row k (line 2k) shows the split's second line of memory row k - 1.
        SplitCase{"FirstLine", 0, 0x2800, 2, 1, 0},
        // The last scan line shown: no split shows at all.
        SplitCase{"LastLine", 399, 0x2800, 2, 200, 0},
        // Line 397: only the last row is split off.
        SplitCase{"LastRow", 397, 0x2800, 2, 199, 0},
        // A status bar of 24 rows, bit 8 in the overflow register; the page
        // lies above the split region in memory.
        SplitCase{"StatusBarBelowAPageAbove", 351, 0x2800, 2, 176, 0},
        // The page at address 0 is the split region's memory: the split
        // shows the page's first rows again, unpanned.
        SplitCase{"PageAtTheSplitsOwnMemory", 199, 0x0000, 2, 100, 0},
        // Bit 9 (maximum scan line bit 6): past the displayed lines.
        SplitCase{"BelowTheDisplay", 0x200, 0x2800, 0, 200, 0},
        // An even line compare splits a row: its second scan line is already
        // the split, and the frame shows the split from the next row.
        SplitCase{"EvenLineSplitsARow", 200, 0x2800, 2, 101, 0}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(ScanOutTest, WordAddressingReadsEverySecondOffset) {
  unchain();
  outw(0x3D4, 0xA317);  // word mode, doubleword off
  vga.set_plane_byte(0, 0, 5);
  vga.set_plane_byte(0, 2, 6);
  vga.set_plane_byte(0, 160, 7);  // row 1: 2 x offset 40 = 80 words = 160 bytes
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(5));
  EXPECT_EQ(at(frame, 4, 0), colour(6));
  EXPECT_EQ(at(frame, 0, 1), colour(7));
}

TEST_F(ScanOutTest, PelMaskIsAppliedBeforeTheDacLookup) {
  wb(0xA000, 0, 0x37);
  out(0x3C6, 0x0F);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(0x07));
}

TEST_F(ScanOutTest, ScreenOffComposesBlack) {
  for (uint16_t i = 0; i < 64000; ++i) wb(0xA000, i, 0x80);
  set_register(0x3C4, 0x01, 0x21);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 10, 10), (Rgb{0, 0, 0}));
  set_register(0x3C4, 0x01, 0x01);
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 319, 199), colour(0x80));
}

TEST_F(ScanOutTest, ScreenShowsTheBorderColourWhileTheCpuOwnsTheAttributePalette) {
  wb(0xA000, 0, 0x80);
  set_attribute(0x11, 0x09);
  in(0x3DA);
  out(0x3C0, 0x00);  // palette address source off
  ASSERT_TRUE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), colour(0x09));
}

TEST_F(ScanOutTest, TextModeIsNotComposed) {
  set_mode(0x03);
  frame.rgb.fill(0x11);
  EXPECT_FALSE(compose_next(frame));
  EXPECT_EQ(at(frame, 0, 0), (Rgb{0x11, 0x11, 0x11}));
}

}  // namespace
}  // namespace vgatest
