// The frame logs' hash: the same frame always gives the same value, and any
// change of any byte changes about half of its bits.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>

#include "platform/vga/frame.h"

namespace {

TEST(FrameHash, EveryByteReachesAboutHalfTheBits) {
  auto frame = std::make_unique<pc::Frame>();
  std::mt19937 random(7);
  for (uint8_t& b : frame->rgb) b = static_cast<uint8_t>(random());
  const uint64_t base = frame->hash();
  EXPECT_EQ(frame->hash(), base);
  EXPECT_EQ(std::make_unique<pc::Frame>(*frame)->hash(), base);

  const size_t size = frame->rgb.size();
  const size_t kPlaces[] = {0, 1, 7, 8, 15, 16, 63, 64, 1000, size / 2, size - 65, size - 9, size - 1};
  const uint8_t kFlips[] = {0x01, 0x80, 0xFF};
  double flipped = 0;
  int changes = 0;
  for (size_t at : kPlaces)
    for (uint8_t flip : kFlips) {
      frame->rgb[at] ^= flip;
      const uint64_t h = frame->hash();
      frame->rgb[at] ^= flip;
      EXPECT_NE(h, base) << "byte " << at << " ^ " << int(flip);
      const int bits = std::popcount(h ^ base);
      EXPECT_GE(bits, 12) << "byte " << at << " ^ " << int(flip);
      EXPECT_LE(bits, 52) << "byte " << at << " ^ " << int(flip);
      flipped += bits;
      ++changes;
    }
  EXPECT_NEAR(flipped / changes, 32.0, 4.0);
  EXPECT_EQ(frame->hash(), base);
}

TEST(FrameHash, UniformFramesAndSwappedPixelsDiffer) {
  auto a = std::make_unique<pc::Frame>();
  auto b = std::make_unique<pc::Frame>();
  EXPECT_EQ(a->hash(), b->hash());
  b->rgb.fill(0xFF);
  EXPECT_NE(a->hash(), b->hash());
  // Two pixels trading places, 16 bytes apart as the hash's lanes take them.
  for (size_t i = 0; i < a->rgb.size(); ++i) a->rgb[i] = static_cast<uint8_t>(i * 31);
  *b = *a;
  std::swap(b->rgb[0], b->rgb[16]);
  EXPECT_NE(a->hash(), b->hash());
}

}  // namespace
