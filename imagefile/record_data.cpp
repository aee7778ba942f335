// What every image file shares: reading a whole file, sprite-file entries as
// SED and overlap files hold them, a record's bytes and pixels in host memory,
// and handing a checked picture and palette over to the engine.
#include <algorithm>

#include "imagefile/imagefile.h"
#include "input/input.h"
#include "palette/palette.h"

namespace imagefile {

namespace {

constexpr uint16_t kEmptySize = 4;  // size counts the words x and y
constexpr uint8_t kRunHeader = 0xC0;
constexpr uint8_t kRunCount = 0x3F;

// x * y when the picture has no negative side and fits a record.
bool picture_pixels(int16_t x, int16_t y, size_t& pixels) {
  if (x < 0 || y < 0) return false;
  pixels = static_cast<size_t>(x) * static_cast<size_t>(y);
  return pixels <= kLargestPicture;
}

}  // namespace

uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void put_word(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

bool covers(const uint8_t* stream, size_t length, size_t pixels) {
  size_t in = 0, done = 0;
  while (done < pixels) {
    if (in >= length) return false;
    const uint8_t code = stream[in++];
    if (code < kRunHeader) {
      ++done;
      continue;
    }
    if (in >= length) return false;  // a run header without its colour
    ++in;
    done += code & kRunCount;
  }
  return true;
}

bool entry_picture(uint16_t size, int16_t x, int16_t y, const uint8_t* data, Picture& picture) {
  size_t pixels = 0;
  if (size < kEmptySize || !picture_pixels(x, y, pixels)) return false;
  const size_t held = size - kEmptySize;
  picture.x = x;
  picture.y = y;
  picture.data.clear();
  if (held == 0) return true;
  if (pixels == 0) return false;  // data, but no pixel to put them in
  if (held <= pixels) {
    if (held < pixels && !covers(data, held, pixels)) return false;
    picture.data.assign(data, data + held);
    return true;
  }
  // A stream that is not shorter than its pixels would be taken for raw data
  // by everything that reads the record: it is kept decoded.
  picture.data.resize(pixels);
  return rle::decode(data, held, picture.data.data(), pixels);
}

Bytes held_bytes(const sprites& record) {
  Bytes out(record.image && record.size > kEmptySize ? record.size - kEmptySize : 0u);
  pc::far_copy_out(out.data(), record.image, out.size());
  return out;
}

bool record_pixels(const sprites& record, Bytes& pixels) {
  size_t count = 0;
  if (!picture_pixels(record.x, record.y, count)) return false;
  const Bytes held = held_bytes(record);
  pixels.resize(count);
  if (count == 0) return true;
  // As Decode_Data sees it: as many bytes as pixels or more is raw data.
  if (held.size() >= count) {
    std::copy_n(held.begin(), count, pixels.begin());
    return true;
  }
  return !held.empty() && rle::decode(held.data(), held.size(), pixels.data(), count);
}

bool entry_bytes(const sprites& record, Bytes& out) {
  size_t pixels = 0;
  if (!picture_pixels(record.x, record.y, pixels)) return false;
  Bytes held = held_bytes(record);
  if (pixels == 0) held.clear();
  if (held.size() > pixels) held.resize(pixels);  // raw, with bytes beyond the picture
  if (!held.empty() && held.size() < pixels && !covers(held.data(), held.size(), pixels)) return false;
  out.clear();
  put_word(out, static_cast<uint16_t>(held.size() + kEmptySize));
  put_word(out, static_cast<uint16_t>(record.x));
  put_word(out, static_cast<uint16_t>(record.y));
  out.insert(out.end(), held.begin(), held.end());
  return true;
}

int8_t read_named(char* name, size_t capacity, const char* extension, std::string& content) {
  if (name == nullptr) return kNotOpened;
  std::string spare;
  const char* completed = util::completed_name(name, capacity, extension, spare);
  util::ReadError error;
  if (util::read_regular(util::host_path(completed), kLargestImageFile, content, &error)) return kLoaded;
  return error.fault == util::ReadFault::TooLarge || error.fault == util::ReadFault::ReadFailed ? kUnusableImage
                                                                                                  : kNotOpened;
}

bool take_picture(sprites& record, const Picture& picture) {
  pc::FarPtr<uint8_t> image;
  if (!picture.data.empty()) {
    image = pc::far_malloc(static_cast<uint32_t>(picture.data.size()));
    if (!image) return false;
    pc::far_copy_in(image, picture.data.data(), picture.data.size());
  }
  record.size = picture.size();
  record.x = picture.x;
  record.y = picture.y;
  record.image = image;
  return true;
}

void take_palette(const Palette& palette) {
  pc::far_copy_in(Img_Pal.ptr(), palette, vga::kPaletteBytes);
  if (PALETTE_SET != 0) Set_Palette();
}

}  // namespace imagefile
