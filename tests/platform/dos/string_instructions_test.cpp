// The string instructions of platform/dos.h on the running machine.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

// The DOS-style primitives on the running machine.
class StringInstructions : public ::testing::Test {
 protected:
  StringInstructions() { pc::testing::boot_headless(); }
};

TEST_F(StringInstructions, RepMovsbCopiesForwardAndRepeatsAnOverlap) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  for (uint16_t i = 0; i < 6; ++i) poke_byte(0x2000, i, bytes[i]);
  // The destination starts two bytes into the source, so later reads pick up bytes already
  // written. The pair 1, 2 therefore repeats, where a copy that allowed for overlap would give 1
  // to 6.
  rep_movsb(FarAddr{0x2000, 2}, FarAddr{0x2000, 0}, 6);
  const uint8_t expected[] = {1, 2, 1, 2, 1, 2, 1, 2};
  for (uint16_t i = 0; i < 8; ++i) EXPECT_EQ(peek_byte(0x2000, i), expected[i]) << "offset " << i;
}

TEST_F(StringInstructions, RepStoswStoresLowByteFirstAndWrapsInTheSegment) {
  // A nonzero mark, so that finding BBh here later proves the second word was stored in full.
  poke_byte(0x2000, 0x0002, 0xEE);
  // The first word straddles the segment end: AAh lands at FFFFh and BBh at 0000h.
  rep_stosw(FarAddr{0x2000, 0xFFFF}, 0xBBAA, 2);
  EXPECT_EQ(peek_byte(0x2000, 0xFFFF), 0xAA);
  EXPECT_EQ(peek_byte(0x2000, 0x0000), 0xBB);
  EXPECT_EQ(peek_byte(0x2000, 0x0001), 0xAA);
  EXPECT_EQ(peek_byte(0x2000, 0x0002), 0xBB);
  EXPECT_EQ(peek_byte(0x2000, 0x0003), 0x00);  // two words, no more
}

TEST_F(StringInstructions, ACountOfZeroDoesNothing) {
  // A zero count must not be taken as 65536, which would overwrite this byte.
  poke_byte(0x2000, 0, 0x11);
  rep_stosb(FarAddr{0x2000, 0}, 0x22, 0);
  rep_stosw(FarAddr{0x2000, 0}, 0x2222, 0);
  rep_movsb(FarAddr{0x2000, 0}, FarAddr{0x3000, 0}, 0);
  EXPECT_EQ(peek_byte(0x2000, 0), 0x11);
}

}  // namespace
}  // namespace pc
