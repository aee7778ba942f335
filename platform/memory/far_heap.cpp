/*
 * Hands out paragraph-sized runs by moving them between two maps keyed by segment, one of free
 * runs and one of live blocks. Allocation takes the lowest free run that fits, and freeing merges
 * the run with free neighbours on both sides, so no two free runs ever touch. Shrinking goes
 * through the same freeing path.
 */
#include "platform/memory/far_heap.h"

#include <cstdio>

namespace pc {

FarHeap::FarHeap(uint16_t first_segment, uint16_t end_segment) : first_(first_segment), end_(end_segment) {
  reset();
}

void FarHeap::reset() {
  free_.clear();
  live_.clear();
  // An empty or reversed range leaves no free run, so every allocation returns null.
  if (end_ > first_) free_[first_] = uint32_t{end_} - first_;
}

FarAddr FarHeap::allocate(uint32_t bytes) {
  if (bytes == 0 || bytes > 0xFFFF0u) return {};
  // Rounds up to whole paragraphs: 17 bytes take 2. The limit above keeps the count within FFFFh.
  uint32_t paragraphs = (bytes + 15) / 16;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < paragraphs) continue;
    uint16_t segment = it->first;
    uint32_t left = it->second - paragraphs;
    free_.erase(it);
    if (left) free_[static_cast<uint16_t>(segment + paragraphs)] = left;
    live_[segment] = paragraphs;
    return FarAddr{segment, 0};
  }
  return {};
}

void FarHeap::free(FarAddr block) {
  if (block.is_null()) return;
  auto it = live_.find(block.segment);
  if (block.offset != 0 || it == live_.end()) {
    char text[96];
    std::snprintf(text, sizeof text, "far heap: free of %04X:%04X, which is not a live block", block.segment,
                  block.offset);
    throw FarHeapError(text);
  }
  uint16_t segment = it->first;
  uint32_t paragraphs = it->second;
  live_.erase(it);
  auto next = free_.find(static_cast<uint16_t>(segment + paragraphs));
  // The key is cut to 16 bits, so a block ending at 10000h would look up segment 0; the
  // untruncated comparison rejects that match.
  if (next != free_.end() && segment + paragraphs < end_) {
    paragraphs += next->second;
    free_.erase(next);
  }
  auto inserted = free_.emplace(segment, paragraphs).first;
  if (inserted != free_.begin()) {
    auto prev = std::prev(inserted);
    if (prev->first + prev->second == segment) {
      prev->second += inserted->second;
      free_.erase(inserted);
    }
  }
}

bool FarHeap::shrink(FarAddr block, uint32_t bytes) {
  auto it = live_.find(block.segment);
  if (block.is_null() || block.offset != 0 || it == live_.end() || bytes == 0) return false;
  const uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs > it->second) return false;
  // Shrinking 10 paragraphs to 33 bytes keeps 3 and frees 7.
  const uint32_t tail = it->second - paragraphs;
  if (tail == 0) return true;
  it->second = paragraphs;
  // The tail becomes a live block of its own for a moment, so that freeing it
  // joins it to whatever free space follows.
  const auto tail_segment = static_cast<uint16_t>(block.segment + paragraphs);
  live_[tail_segment] = tail;
  free(FarAddr{tail_segment, 0});
  return true;
}

uint32_t FarHeap::bytes_free() const {
  uint32_t total = 0;
  for (const auto& [segment, paragraphs] : free_) total += paragraphs * 16;
  return total;
}

uint32_t FarHeap::block_size(FarAddr block) const {
  auto it = live_.find(block.segment);
  if (block.offset != 0 || it == live_.end()) return 0;
  // This is the rounded size, not the bytes requested.
  return it->second * 16;
}

}  // namespace pc
