#pragma once
// The far heap of conventional memory, as a DOS compiler's run-time library
// offers it: allocate, free and "bytes still free".
//
// Blocks are whole paragraphs and are handed out at offset 0 of their own
// segment, so a block of up to 64 KiB fits its segment. The bookkeeping lives
// on the host side, where no stray store of the program can corrupt it.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/memory/far_addr.h"

namespace pc {

class FarHeapError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class FarHeap {
 public:
  // The heap spans the paragraphs [first_segment, end_segment).
  FarHeap(uint16_t first_segment, uint16_t end_segment);

  // Null when the request cannot be met (or asks for nothing).
  FarAddr allocate(uint32_t bytes);
  // Frees a live block. Null is ignored; anything else is a FarHeapError.
  void free(FarAddr block);
  // Cuts a live block down to `bytes` (at least 1, at most its size) where it
  // lies, its tail freed, as a DOS block is resized: false, with nothing
  // changed, for anything else.
  bool shrink(FarAddr block, uint32_t bytes);
  uint32_t bytes_free() const;
  uint32_t block_size(FarAddr block) const;  // 0 when not a live block
  void reset();

 private:
  uint16_t first_;
  uint16_t end_;
  std::map<uint16_t, uint32_t> free_;  // segment -> paragraphs, coalesced
  std::map<uint16_t, uint32_t> live_;  // segment -> paragraphs
};

}  // namespace pc
