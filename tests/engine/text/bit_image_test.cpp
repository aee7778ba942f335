// The two bit-image copies against their bit orders: the opaque copy to any
// column with its cleared strip, and the byte-aligned transparent copy whose
// half-bytes are plane masks.
#include <algorithm>
#include <random>

#include "tests/engine/text/text_fixture.h"

namespace text_test {
namespace {

constexpr uint8_t kColour = 0x2A;

using Bytes = std::vector<uint8_t>;

// pBitImgCp as its bit order says: bit 7 - k of byte j of a row is pixel
// x + 8j + k; the four pixels after the image are cleared on every row.
void opaque_image(Page& page, const Bytes& image, int sbpl, int ys, int x, int y, uint8_t colour) {
  for (int r = 0; r < ys; ++r) {
    for (int j = 0; j < sbpl; ++j)
      for (int k = 0; k < 8; ++k)
        page.put(x + 8 * j + k, y + r, (image[r * sbpl + j] & (0x80 >> k)) ? colour : 0);
    for (int k = 0; k < 4; ++k) page.put(x + 8 * sbpl + k, y + r, 0);
  }
}

// pFBitImgCp: byte j of a row covers pixels 4 * (b + 2j) .. + 7, pixel k
// showing bit 4, 5, 6, 7, 0, 1, 2, 3; clear bits leave the page alone.
void aligned_image(Page& page, const Bytes& image, int bbpl, int ys, int b, int y, uint8_t colour) {
  static constexpr int kBitOfPixel[8] = {4, 5, 6, 7, 0, 1, 2, 3};
  for (int r = 0; r < ys; ++r)
    for (int j = 0; j < bbpl; ++j)
      for (int k = 0; k < 8; ++k)
        if (image[r * bbpl + j] & (1 << kBitOfPixel[k])) page.put(4 * (b + 2 * j) + k, y + r, colour);
}

void copy_opaque(pc::FarPtr<uint8_t> source, int sbpl, int ys, int x, int y) {
  pBitImgCp(source.segment(), source.offset(), static_cast<uint16_t>(sbpl), static_cast<uint16_t>(ys), _POFF[y],
            static_cast<uint16_t>(x), _VBPL, kColour);
}
void copy_aligned(pc::FarPtr<uint8_t> source, int bbpl, int ys, int b, int y) {
  pFBitImgCp(source.segment(), source.offset(), static_cast<uint8_t>(bbpl), static_cast<uint8_t>(ys), _POFF[y],
             static_cast<uint16_t>(b), _VBPL, kColour);
}

Bytes random_bytes(std::mt19937& random, int count) {
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

class BitImage : public TextTest {};

TEST_F(BitImage, OpaqueCopyPutsTheMostSignificantBitLeftmostAndClearsTheFourPixelsAfter) {
  struct Case {
    int sbpl, ys, x, y;
  };
  const Case cases[] = {{1, 8, 0, 0}, {1, 8, 5, 20}, {1, 8, 6, 3}, {1, 8, 7, 40}, {2, 3, 13, 60},
                        {3, 5, 101, 90}, {1, 1, 250, 150}, {2, 127, 200, 50}};
  std::mt19937 random(13);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sbpl " << c.sbpl << ", ys " << c.ys << ", at (" << c.x << ", " << c.y
                                      << ")");
    paint_page(0);
    const Bytes image = random_bytes(random, c.sbpl * c.ys);
    copy_opaque(far_bytes(image), c.sbpl, c.ys, c.x, c.y);
    Page expected;
    opaque_image(expected, image, c.sbpl, c.ys, c.x, c.y, kColour);
    EXPECT_TRUE(shows(expected));
  }
}

TEST_F(BitImage, OpaqueCopyOfTheTopBitAloneLeavesColumnsOneToElevenCleared) {
  copy_opaque(far_bytes(Bytes(8, 0x80)), 1, 8, 0, 0);
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(pixel(0, y), kColour);
    for (int x = 1; x < 12; ++x) EXPECT_EQ(pixel(x, y), 0) << x << ", " << y;
    EXPECT_EQ(pixel(12, y), background(12, y));
  }
}

TEST_F(BitImage, OpaqueCopyAtColumnFiveStartsInPlaneOneOfByteOneAndEndsInPlaneZeroOfByteThree) {
  copy_opaque(far_bytes(Bytes(8, 0x81)), 1, 8, 5, 0);
  for (int y = 0; y < 8; ++y) {
    const uint16_t row = static_cast<uint16_t>(y * _VBPL);
    EXPECT_EQ(pc::machine().vga().plane_byte(1, static_cast<uint16_t>(row + 1)), kColour);
    EXPECT_EQ(pc::machine().vga().plane_byte(0, static_cast<uint16_t>(row + 3)), kColour);
  }
  // The plane after the last column: pixel 13, plane 1.
  EXPECT_EQ(sequencer_index(), vga::kSeqMapMask);
  EXPECT_EQ(map_mask(), 0x2);
}

TEST_F(BitImage, GlyphsEightPixelsApartLeaveOnlyTheLastOnesStripCleared) {
  const pc::FarPtr<uint8_t> solid = far_bytes(Bytes(8, 0xFF));
  copy_opaque(solid, 1, 8, 0, 0);
  copy_opaque(solid, 1, 8, 8, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x, y), kColour) << x << ", " << y;
    for (int x = 16; x < 20; ++x) EXPECT_EQ(pixel(x, y), 0) << x << ", " << y;
    EXPECT_EQ(pixel(20, y), background(20, y));
  }
}

TEST_F(BitImage, TheStripStopsAtTheEndOfTheLine) {
  // An image that ends on the last column clears nothing of the next line;
  // one that ends four pixels earlier clears the line's last four pixels.
  copy_opaque(far_bytes(Bytes(8, 0xFF)), 1, 8, 312, 20);
  copy_opaque(far_bytes(Bytes(8, 0xFF)), 1, 8, 308, 40);
  Page expected;
  opaque_image(expected, Bytes(8, 0xFF), 1, 8, 312, 20, kColour);
  opaque_image(expected, Bytes(8, 0xFF), 1, 8, 308, 40, kColour);
  EXPECT_TRUE(shows(expected));
  for (int y = 40; y < 48; ++y) EXPECT_EQ(pixel(319, y), 0);
}

TEST_F(BitImage, CountsOutsideOneTo127DrawNothingAndWriteNoPort) {
  struct Case {
    int bytes_per_row, rows;
  };
  const Case cases[] = {{0, 8}, {1, 0}, {128, 8}, {1, 128}, {255, 1}, {1, 255}};
  const pc::FarPtr<uint8_t> source = far_bytes(Bytes(255 * 8, 0xFF));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes_per_row << " bytes per row, " << c.rows << " rows");
    setMapMask(0x0F);
    pc::out_byte(vga::kSequencerIndex, vga::kSeqMemoryMode);
    copy_opaque(source, c.bytes_per_row, c.rows, 16, 16);
    copy_aligned(source, c.bytes_per_row, c.rows, 4, 16);
    EXPECT_EQ(sequencer_index(), vga::kSeqMemoryMode);
    EXPECT_EQ(map_mask(), 0x0F);
    EXPECT_TRUE(shows(Page()));
  }
}

TEST_F(BitImage, AlignedCopyShowsEachHalfByteAsPlanesHighHalfFirst) {
  // Every byte value, one row each, at byte columns 10 and 11 of its own row.
  Bytes every(256);
  for (int b = 0; b < 256; ++b) every[b] = static_cast<uint8_t>(b);
  Page expected;
  const pc::FarPtr<uint8_t> source = far_bytes(every);
  for (int b = 0; b < 256; ++b) {
    const int y = b % kHeight, column = 10 + 4 * (b / kHeight);
    copy_aligned(source + b, 1, 1, column, y);
    aligned_image(expected, Bytes{static_cast<uint8_t>(b)}, 1, 1, column, y, kColour);
  }
  EXPECT_TRUE(shows(expected));
}

TEST_F(BitImage, AlignedCopyExamples) {
  struct Case {
    uint8_t byte;
    int column;
    std::vector<int> set;  // the pixels of the eight that take the colour
  };
  const Case cases[] = {{0x81, 10, {43, 44}}, {0xF0, 0, {0, 1, 2, 3}}, {0x0F, 0, {4, 5, 6, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "byte " << int{c.byte});
    paint_page(0);
    copy_aligned(far_bytes(Bytes{c.byte}), 1, 1, c.column, 0);
    for (int x = 4 * c.column; x < 4 * c.column + 8; ++x) {
      const bool set = std::find(c.set.begin(), c.set.end(), x) != c.set.end();
      EXPECT_EQ(pixel(x, 0), set ? kColour : background(x, 0)) << "pixel " << x;
    }
  }
}

TEST_F(BitImage, AlignedCopyPacksRowsWithoutGapsAndLeavesTheLowHalfOfTheLastByteSelected) {
  std::mt19937 random(43);
  const Bytes image = random_bytes(random, 3 * 9);
  copy_aligned(far_bytes(image), 3, 9, 7, 100);
  Page expected;
  aligned_image(expected, image, 3, 9, 7, 100, kColour);
  EXPECT_TRUE(shows(expected));
  EXPECT_EQ(sequencer_index(), vga::kSeqMapMask);
  EXPECT_EQ(map_mask(), image.back() & 0x0F);
}

}  // namespace
}  // namespace text_test
