// The font printer against a model of its glyph copies made from the ROM
// font: the font it finds at start-up, every character code, the shadow's
// order, the byte-aligned printer, and strings that run off the page or have
// no end.
#include "tests/engine/text/text_fixture.h"

namespace text_test {
namespace {

constexpr uint8_t kInk = 115;
constexpr uint8_t kShade = 0x1C;

// The model of each printer, character by character.
void plain(Page& page, const std::string& text, int x, int y, uint8_t fc) {
  for (size_t i = 0; i < text.size(); ++i)
    page.opaque_glyph(static_cast<uint8_t>(text[i]), x + 8 * static_cast<int>(i), y, fc);
}
void shadowed(Page& page, const std::string& text, int x, int y, uint8_t fc, uint8_t bc) {
  for (size_t i = 0; i < text.size(); ++i) {
    page.opaque_glyph(static_cast<uint8_t>(text[i]), x + 8 * static_cast<int>(i) + 1, y + 1, bc);
    page.opaque_glyph(static_cast<uint8_t>(text[i]), x + 8 * static_cast<int>(i), y, fc);
  }
}

class Printer : public TextTest {};

TEST_F(Printer, TakesTheFontThatVector43PointsTo) {
  EXPECT_EQ(Print.FontPtr.addr(), pc::get_vect(0x43).addr());
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(Print.FontPtr[8 * c + r], glyph_row(static_cast<uint8_t>(c), r)) << c;
}

TEST_F(Printer, PrintsOpaqueGlyphsEightPixelsApart) {
  Print.StringPrint(304, 4, far_text("01"), kInk);
  Print.StringPrint(17, 100, "Hi there", kInk);
  Page expected;
  plain(expected, "01", 304, 4, kInk);
  plain(expected, "Hi there", 17, 100, kInk);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, EveryCodeFrom1To255IsItsOwnGlyphAndZeroEndsTheString) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  Page expected;
  for (size_t first = 0, line = 0; first < all.size(); first += 40, ++line) {
    const std::string part = all.substr(first, 40);
    Print.StringPrint(0, static_cast<int16_t>(8 * line), far_text(part), static_cast<uint16_t>(kInk + line));
    plain(expected, part, 0, static_cast<int>(8 * line), static_cast<uint8_t>(kInk + line));
  }
  Print.StringPrint(0, 100, far_bytes({'A', 'B', 0, 'C', 'D', 0}), kInk);
  plain(expected, "AB", 0, 100, kInk);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, NullAndEmptyStringsDrawNothing) {
  const pc::FarPtr<uint8_t> none{}, empty = far_text("");
  Print.StringPrint(8, 8, none, kInk);
  Print.StringCPrint(8, 8, none, kInk, kShade);
  Print.StringFPrint(8, 8, none, kInk);
  Print.StringPrint(8, 8, empty, kInk);
  Print.StringCPrint(8, 8, empty, kInk, kShade);
  Print.StringFPrint(8, 8, empty, kInk);
  Print.StringPrint(8, 8, static_cast<const char*>(nullptr), kInk);
  Print.StringCPrint(8, 8, "", kInk, kShade);
  EXPECT_TRUE(shows(Page()));
}

TEST_F(Printer, ShadowIsDrawnBeforeEachCharacterOnePixelRightAndDown) {
  Print.StringCPrint(40, 30, far_text("Shadow %&@"), kInk, kShade);
  Page expected;
  shadowed(expected, "Shadow %&@", 40, 30, kInk, kShade);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, ShadowOfColourZeroIsNoShadow) {
  Print.StringCPrint(40, 30, far_text("Same as plain"), kInk, 0);
  Page expected;
  plain(expected, "Same as plain", 40, 30, kInk);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, AlignedPrinterLandsOnTheByteColumnAtOrLeftOfX) {
  Print.StringFPrint(10, 50, far_text("AB"), kInk);
  Print.StringFPrint(203, 70, "xyz\xB0\xDB", kInk);
  Page expected;
  expected.aligned_glyph('A', 2, 50, kInk);  // pixel 8
  expected.aligned_glyph('B', 4, 50, kInk);  // pixel 16
  const std::string second = "xyz\xB0\xDB";
  for (int i = 0; i < 5; ++i) expected.aligned_glyph(static_cast<uint8_t>(second[i]), (203 + 8 * i) / 4, 70, kInk);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, CharactersNotWhollyOnThePageAreLeftOut) {
  paint_page(1);
  // Right edge: the cells at 300 and 308 fit, the one at 316 does not, and
  // nothing reaches the next line's left edge.
  Print.StringPrint(300, 20, "ABCDE", kInk);
  Print.StringCPrint(296, 40, "ABC", kInk, kShade);  // the third's shadow would reach 321
  Print.StringFPrint(300, 60, "ABCDE", kInk);
  // Left edge: the characters left of column 0 are skipped, the others drawn.
  Print.StringPrint(-12, 80, "ABCD", kInk);
  Print.StringFPrint(-3, 100, "AB", kInk);
  // Bottom edge and beyond: rows 193..200 are not all on page 0.
  Print.StringPrint(8, 193, "A", kInk);
  Print.StringCPrint(8, 192, "A", kInk, kShade);
  Print.StringPrint(8, -1, "A", kInk);
  Print.StringPrint(8, 200, "A", kInk);

  Page expected;
  plain(expected, "AB", 300, 20, kInk);
  shadowed(expected, "AB", 296, 40, kInk, kShade);
  expected.opaque_glyph('C', 312, 40, kInk);
  expected.aligned_glyph('A', 75, 60, kInk);
  expected.aligned_glyph('B', 77, 60, kInk);
  plain(expected, "CD", 4, 80, kInk);
  expected.aligned_glyph('B', 1, 100, kInk);
  expected.opaque_glyph('A', 8, 192, kInk);
  EXPECT_TRUE(shows(expected));
  EXPECT_TRUE(shows(Page(), 1));
}

TEST_F(Printer, AStringWithoutItsTerminatorEndsAtTheRightOfThePage) {
  // A whole segment of 'A's: the printer stops after the 40 that fit.
  const pc::FarPtr<uint8_t> endless = pc::far_malloc(0x10000);
  ASSERT_TRUE(endless);
  pc::rep_stosb(endless.addr(), 'A', 0xFFFF);
  endless[0xFFFF] = 'A';
  Print.StringPrint(0, 0, endless, kInk);
  Print.StringFPrint(0, 8, endless, kInk);
  Page expected;
  plain(expected, std::string(40, 'A'), 0, 0, kInk);
  for (int i = 0; i < 40; ++i) expected.aligned_glyph('A', 2 * i, 8, kInk);
  EXPECT_TRUE(shows(expected));
}

TEST_F(Printer, DrawsOnThePageThatPoffDescribes) {
  paint_page(1);
  _POFF = _PPOFF[1];
  Print.StringPrint(16, 16, "page 1", kInk);
  Page expected;
  plain(expected, "page 1", 16, 16, kInk);
  EXPECT_TRUE(shows(expected, 1));
  EXPECT_TRUE(shows(Page(), 0));
}

std::vector<uint8_t> all_planes() {
  std::vector<uint8_t> bytes;
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
      bytes.push_back(pc::machine().vga().plane_byte(plane, static_cast<uint16_t>(offset)));
  return bytes;
}

TEST_F(Printer, RowsWithoutEntriesInTheRowTableAreNotOnThePage) {
  // In the 656 x 390 geometry page 2 starts at row 780 of the 800-row table:
  // its rows 0..19 have entries, its later rows none.
  Set_Xy(656, 390);
  _POFF = _PPOFF[2];
  std::vector<uint8_t> before = all_planes();
  Print.StringPrint(0, 13, "A", kInk);  // row 20 has no entry
  EXPECT_TRUE(all_planes() == before);

  Print.StringPrint(0, 12, "A", kInk);  // rows 12..19 have
  int ink = 0, bits = 0;
  for (int r = 0; r < 8; ++r) {
    bits += __builtin_popcount(glyph_row('A', r));
    for (int x = 0; x < 8; ++x)
      ink += pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(_PYOFF[792 + r] + (x >> 2))) == kInk;
  }
  EXPECT_EQ(ink, bits);
}

}  // namespace
}  // namespace text_test
