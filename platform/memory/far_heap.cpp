#include "platform/memory/far_heap.h"

#include <cstdio>

namespace pc {

FarHeap::FarHeap(uint16_t first_segment, uint16_t end_segment) : first_(first_segment), end_(end_segment) {
  reset();
}

void FarHeap::reset() {
  free_.clear();
  live_.clear();
  if (end_ > first_) free_[first_] = uint32_t{end_} - first_;
}

FarAddr FarHeap::allocate(uint32_t bytes) {
  if (bytes == 0 || bytes > 0xFFFF0u) return {};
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

uint32_t FarHeap::bytes_free() const {
  uint32_t total = 0;
  for (const auto& [segment, paragraphs] : free_) total += paragraphs * 16;
  return total;
}

uint32_t FarHeap::block_size(FarAddr block) const {
  auto it = live_.find(block.segment);
  if (block.offset != 0 || it == live_.end()) return 0;
  return it->second * 16;
}

}  // namespace pc
