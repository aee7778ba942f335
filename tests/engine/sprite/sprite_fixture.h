#pragma once
// Shared helpers of the sprite tests: a freshly booted PC in the planar mode,
// records made from host bytes, the screen as host pixels, and a directory of
// the test's own for files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/dos.h"
#include "platform/machine/devices.h"
#include "platform/machine/machine.h"
#include "sprite/sprite.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"

namespace sprite_test {

using Bytes = std::vector<uint8_t>;

// A record holding `bytes` in a far-heap block, with the given size (raw when
// size is left 0: x * y + 4).
inline sprites make_record(int16_t width, int16_t height, const Bytes& bytes, uint16_t size = 0) {
  sprites record;
  record.x = width;
  record.y = height;
  record.size = size ? size : static_cast<uint16_t>(bytes.size() + 4);
  if (!bytes.empty()) {
    record.image = pc::far_malloc(static_cast<uint32_t>(bytes.size()));
    pc::far_copy_in(record.image, bytes.data(), bytes.size());
  }
  return record;
}

inline Bytes image_of(const sprites& record) {
  Bytes out(record.image && record.size > 4 ? record.size - 4u : 0u);
  pc::far_copy_out(out.data(), record.image, out.size());
  return out;
}

// The far heap after an operation: the record's image is null or a live block
// that holds its size - 4 bytes, and DECODE is a live block of its size.
inline ::testing::AssertionResult heap_holds(const sprites& record) {
  const uint32_t held = record.size > 4 ? record.size - 4u : 0u;
  if (!record.image.is_null() && pc::far_heap().block_size(record.image.addr()) < held)
    return ::testing::AssertionFailure() << "the image is not a live block of " << held << " bytes";
  if (!DECODE.is_null() && pc::far_heap().block_size(DECODE.addr()) < uint32_t{INCODE_SIZE} * rle::kUnitBytes)
    return ::testing::AssertionFailure() << "DECODE is not a live block of its size";
  if (DECODE.is_null() != (INCODE_SIZE == 0)) return ::testing::AssertionFailure() << "DECODE and INCODE_SIZE differ";
  return ::testing::AssertionSuccess();
}

// Pixel (x, y) of page 0, read from the planes as the display shows them.
inline uint8_t pixel(int x, int y) {
  return pc::machine().vga().plane_byte(x & 3, static_cast<uint16_t>(*_PPOFF[0] + y * _VBPL + (x >> 2)));
}

// The square of page 0 from (0, 0) that a drawing test looks at: painted with
// a pattern of colours 80h..BFh, which no test image holds, and read back.
inline uint8_t background(int x, int y) { return static_cast<uint8_t>(0x80 | ((x * 7 + y * 13) & 0x3F)); }

inline void paint_background(int area) {
  for (int y = 0; y < area; ++y)
    for (int x = 0; x < area; ++x)
      pc::machine().vga().set_plane_byte(x & 3, static_cast<uint16_t>(*_PPOFF[0] + y * _VBPL + (x >> 2)),
                                         background(x, y));
}

inline std::vector<uint8_t> screen_area(int area) {
  std::vector<uint8_t> out(static_cast<size_t>(area) * area);
  for (int y = 0; y < area; ++y)
    for (int x = 0; x < area; ++x) out[static_cast<size_t>(y) * area + x] = pixel(x, y);
  return out;
}

// A clip window, inclusive.
struct Window {
  int left, top, right, bottom;
};

// An image in the middle of a far block whose other bytes are kGuard, so
// that a read outside the image shows on the screen.
constexpr uint8_t kGuard = 0xEE;  // neither in the images nor in the background
class GuardedImage {
 public:
  explicit GuardedImage(const Bytes& pixels, int guard_bytes = 512)
      : guard_bytes_(guard_bytes), block_(pc::far_malloc(static_cast<uint32_t>(pixels.size() + 2 * guard_bytes))) {
    Bytes all(pixels.size() + 2 * static_cast<size_t>(guard_bytes), kGuard);
    std::copy(pixels.begin(), pixels.end(), all.begin() + guard_bytes);
    pc::far_copy_in(block_, all.data(), all.size());
  }
  ~GuardedImage() { pc::far_free(block_); }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;
  pc::FarPtr<uint8_t> image() const { return block_ + guard_bytes_; }

 private:
  int guard_bytes_;
  pc::FarPtr<uint8_t> block_;
};

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::boot_headless(0);
    Vga_Plane();
    COPY_MODE = 0;
    Decode_End();
    heap_at_start_ = pc::far_core_left();
    scratch_.emplace("sprite-test");
  }
  void TearDown() override { scratch_.reset(); }

  static std::string contents(const std::string& file) { return pc::testing::file_contents(file); }
  static void write_file(const std::string& file, const std::string& bytes) { pc::testing::write_file(file, bytes); }

  uint32_t heap_at_start_ = 0;

 private:
  std::optional<pc::testing::ScratchDirectory> scratch_;
};

}  // namespace sprite_test
