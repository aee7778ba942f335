#include "platform/vga/frame.h"

namespace pc {

uint64_t Frame::hash() const {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : rgb) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace pc
