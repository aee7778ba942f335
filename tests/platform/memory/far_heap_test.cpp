/*
 * Exercises a heap that hands out whole 16-byte paragraphs between two segments and returns far
 * pointers with offset 0. Each test builds a fresh heap, so the expected addresses follow from the
 * order of its own calls. Free space is checked after most sequences, since a wrong split or merge
 * shows up there or in a later large allocation.
 */
#include "platform/memory/far_heap.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

constexpr uint16_t kFirst = 0x1000;
// Exclusive bound: 0x1000 paragraphs of 16 bytes make 0x10000 bytes.
constexpr uint16_t kEnd = 0x2000;  // 64 KiB of heap

TEST(FarHeap, BlocksStartAtOffsetZeroOfTheirOwnParagraphs) {
  FarHeap heap(kFirst, kEnd);
  FarAddr a = heap.allocate(1);
  FarAddr b = heap.allocate(17);
  FarAddr c = heap.allocate(16);
  EXPECT_EQ(a, (FarAddr{kFirst, 0}));
  EXPECT_EQ(b, (FarAddr{kFirst + 1, 0}));
  EXPECT_EQ(c, (FarAddr{kFirst + 3, 0}));
  // The requests round up to 1, 2 and 1 paragraphs, which also puts the third block at kFirst + 3.
  EXPECT_EQ(heap.bytes_free(), 0x10000u - 4 * 16);
}

TEST(FarHeap, RequestThatCannotBeMetGivesNull) {
  FarHeap heap(kFirst, kEnd);
  EXPECT_TRUE(heap.allocate(0x10001).is_null());
  EXPECT_TRUE(heap.allocate(0).is_null());
  EXPECT_FALSE(heap.allocate(0x10000).is_null());
  EXPECT_TRUE(heap.allocate(1).is_null());
  EXPECT_EQ(heap.bytes_free(), 0u);
}

TEST(FarHeap, FreedNeighboursCoalesceSoTheWholeHeapIsUsableAgain) {
  FarHeap heap(kFirst, kEnd);
  FarAddr a = heap.allocate(0x4000);
  FarAddr b = heap.allocate(0x4000);
  FarAddr c = heap.allocate(0x4000);
  heap.free(a);
  heap.free(c);
  // The middle block goes last, so it has to merge with free space on both sides; the single 64
  // KiB allocation below fails if either merge is missed.
  heap.free(b);
  EXPECT_EQ(heap.bytes_free(), 0x10000u);
  EXPECT_EQ(heap.allocate(0x10000), (FarAddr{kFirst, 0}));
}

TEST(FarHeap, FreeOfAnythingButALiveBlockIsAnError) {
  FarHeap heap(kFirst, kEnd);
  FarAddr a = heap.allocate(64);
  EXPECT_THROW(heap.free(FarAddr{a.segment, 4}), FarHeapError);
  // This segment lies inside the four-paragraph block, but only a block's first paragraph
  // identifies it.
  EXPECT_THROW(heap.free(FarAddr{static_cast<uint16_t>(a.segment + 1), 0}), FarHeapError);
  heap.free(a);
  EXPECT_THROW(heap.free(a), FarHeapError);  // twice
  EXPECT_NO_THROW(heap.free(FarAddr{}));      // null is ignored
  EXPECT_EQ(heap.bytes_free(), 0x10000u);
}

TEST(FarHeap, ShrinkKeepsTheBlockWhereItIsAndFreesItsTail) {
  FarHeap heap(kFirst, kEnd);
  FarAddr a = heap.allocate(0x1000);
  FarAddr b = heap.allocate(0x1000);
  heap.free(b);
  // 0x101 is 257 bytes, one more than 16 paragraphs hold, so the block keeps 0x110 bytes.
  ASSERT_TRUE(heap.shrink(a, 0x101));  // 17 paragraphs kept
  EXPECT_EQ(heap.block_size(a), 0x110u);
  EXPECT_EQ(heap.bytes_free(), 0x10000u - 0x110);
  // The tail joined the free space after it: all of it is one block again.
  EXPECT_EQ(heap.allocate(0x10000 - 0x110), (FarAddr{kFirst + 0x11, 0}));
  heap.free(FarAddr{kFirst + 0x11, 0});
  EXPECT_TRUE(heap.shrink(a, 0x110));  // its own size: nothing to free
  EXPECT_EQ(heap.bytes_free(), 0x10000u - 0x110);
}

TEST(FarHeap, ShrinkOfAnythingButALiveBlockToAPartOfItChangesNothing) {
  FarHeap heap(kFirst, kEnd);
  FarAddr a = heap.allocate(64);
  FarAddr b = heap.allocate(64);
  EXPECT_FALSE(heap.shrink(a, 0));
  // Even one byte over the block's size is refused: shrink does not grow a block.
  EXPECT_FALSE(heap.shrink(a, 65));
  EXPECT_FALSE(heap.shrink(FarAddr{a.segment, 4}, 16));
  EXPECT_FALSE(heap.shrink(FarAddr{}, 16));
  heap.free(b);
  EXPECT_FALSE(heap.shrink(b, 16));
  EXPECT_EQ(heap.block_size(a), 64u);
  EXPECT_EQ(heap.bytes_free(), 0x10000u - 64);
}

}  // namespace
}  // namespace pc
