// The run-length codec on one record: the input is the record's width and
// height (two little-endian words) and then its stream. Decode_Data against
// a plain decoder written from the format, every decoder of the host against
// the portable one, then Incode_Data and Incode_Pcx of the pixels and back.
#include <cstring>

#include "fuzz/harness.h"
#include "sprite/sprite.h"

namespace {

constexpr size_t kLargestHeld = 0xFFFF - 4;  // bytes a record holds: size stays 16-bit

// The format as written down: 00..BF one pixel, C0 | n then a colour, n pixels.
bool model_decode(const uint8_t* stream, size_t length, std::vector<uint8_t>& out, size_t pixels) {
  out.clear();
  for (size_t in = 0; out.size() < pixels;) {
    if (in >= length) return false;
    const uint8_t code = stream[in++];
    if (code < 0xC0) {
      out.push_back(code);
      continue;
    }
    if (in >= length) return false;
    const uint8_t colour = stream[in++];
    for (int n = code & 0x3F; n > 0 && out.size() < pixels; --n) out.push_back(colour);
  }
  return true;
}

sprites record_of(int16_t x, int16_t y, const uint8_t* bytes, size_t length) {
  sprites r;
  r.x = x;
  r.y = y;
  r.size = static_cast<uint16_t>(length + 4);
  if (length) {
    r.image = pc::far_malloc(static_cast<uint32_t>(length));
    FUZZ_CHECK(r.image, "no far memory for the input");
    pc::far_copy_in(r.image, bytes, length);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  if (size < 4 || size - 4 > kLargestHeld) return -1;
  const auto x = static_cast<int16_t>(data[0] | data[1] << 8);
  const auto y = static_cast<int16_t>(data[2] | data[3] << 8);
  const uint8_t* stream = data + 4;
  const size_t length = size - 4;
  const uint16_t n = static_cast<uint16_t>(x * y);

  // Every decoder gives the model's pixels, or fails as it does.
  std::vector<uint8_t> expected;
  const bool whole = model_decode(stream, length, expected, n);
  for (const rle::Decoder d : {rle::Decoder::Portable, rle::Decoder::Avx2, rle::Decoder::Avx512Vbmi}) {
    std::vector<uint8_t> out(n);
    const bool decoded = rle::decode(stream, length, out.data(), n, d);
    FUZZ_CHECK(decoded == whole, "decoder " + std::to_string(static_cast<int>(d)));
    FUZZ_CHECK(!whole || out == expected, "pixels of decoder " + std::to_string(static_cast<int>(d)));
  }

  static fuzz::State before;
  fuzz::capture(before);
  sprites r = record_of(x, y, stream, length);
  // A size of n + 4 or more is taken for raw pixels.
  const bool raw = r.size >= n + 4u;
  Decode_Data(&r);
  if (raw || !whole || !r.image || n > 64000) {
    // Raw already, a stream that ends early, more pixels than the work buffer
    // holds: unchanged (no memory: empty).
    FUZZ_CHECK(r.size == static_cast<uint16_t>(length + 4) || (!r.image && r.size == n + 4u), "Decode_Data's size");
    if (r.image) FUZZ_CHECK(rle::image_bytes(r) == std::vector<uint8_t>(stream, stream + length), "held bytes");
  } else {
    FUZZ_CHECK(r.size == n + 4u && rle::image_bytes(r) == expected,
               "Decode_Data's pixels: size " + std::to_string(r.size) + " for " + std::to_string(n) + " pixels");
    // Encoded again, flat and by rows, it decodes to the same pixels.
    for (const bool rows : {false, true}) {
      if (x <= 0 || y <= 0) break;
      sprites again = record_of(x, y, expected.data(), expected.size());
      if (rows)
        Incode_Pcx(&again);
      else
        Incode_Data(&again);
      const std::vector<uint8_t> held = rle::image_bytes(again);
      if (again.size != n + 4u) {
        FUZZ_CHECK(again.size < n + 4u, "an encoding that is not shorter");
        std::vector<uint8_t> back;
        FUZZ_CHECK(model_decode(held.data(), held.size(), back, n) && back == expected, "round trip");
      } else {
        FUZZ_CHECK(held == expected, "a record left raw");
      }
      Free(&again);
    }
  }
  Free(&r);
  fuzz::Allowed allowed;
  allowed.heap_blocks = true;
  const std::string changed = fuzz::changes_since(before, allowed);
  FUZZ_CHECK(changed.empty(), changed);
  return 0;
}
