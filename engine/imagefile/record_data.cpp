// What every image file shares: reading a whole file, sprite-file entries as
// SED and overlap files hold them, a record's bytes and pixels in host memory,
// and handing a checked picture and palette over to the engine.
#include <algorithm>

#include "imagefile/imagefile.h"
#include "input/input.h"
#include "palette/palette.h"

namespace imagefile {

namespace {

using spritefile::kRunCount;
using spritefile::kRunHeader;

// x * y when the picture has no negative side and fits a record.
bool picture_pixels(int16_t x, int16_t y, size_t& pixels) {
  if (x < 0 || y < 0) return false;
  pixels = static_cast<size_t>(x) * static_cast<size_t>(y);
  return pixels <= kLargestPicture;
}

}  // namespace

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

bool entry_picture(const uint8_t* entry, size_t length, Picture& picture, size_t& end) {
  spritefile::EntryHeader header;
  size_t pixels = 0;
  if (!spritefile::parse_entry_header(entry, length, header) ||
      spritefile::check_entry(header, length - spritefile::kEntryHeaderBytes) != spritefile::Refusal::None ||
      !picture_pixels(header.x, header.y, pixels))
    return false;
  const uint8_t* data = entry + spritefile::kEntryHeaderBytes;
  const size_t held = spritefile::data_bytes(header.size);
  end = spritefile::kEntryHeaderBytes + held;
  picture.x = header.x;
  picture.y = header.y;
  picture.data.clear();
  if (held == 0) return true;
  if (pixels == 0) return false;  // data, but no pixel to put them in
  if (held <= pixels) {
    if (held < pixels && !covers(data, held, pixels)) return false;
    picture.data.assign(data, data + held);
    return true;
  }
  // A stream that is not shorter than its pixels would be taken for raw data
  // by Decode_Data and the draws: it is kept decoded.
  picture.data.resize(pixels);
  return rle::decode(data, held, picture.data.data(), pixels);
}

Bytes held_bytes(const sprites& record) { return rle::image_bytes(record); }

bool record_pixels(const sprites& record, Bytes& pixels) {
  size_t count = 0;
  if (!picture_pixels(record.x, record.y, count)) return false;
  const Bytes held = held_bytes(record);
  pixels.resize(count);
  if (count == 0) return true;
  // Raw exactly when the bytes are as many as the pixels; any other number of
  // bytes, more or fewer, is a stream.
  if (held.size() == count) {
    pixels = held;
    return true;
  }
  return !held.empty() && rle::decode(held.data(), held.size(), pixels.data(), count);
}

bool entry_bytes(const sprites& record, Bytes& out) {
  size_t pixels = 0;
  if (!picture_pixels(record.x, record.y, pixels)) return false;
  Bytes held = held_bytes(record);
  if (pixels == 0) held.clear();
  // All size - 4 bytes, as the sprite file holds them: raw when they are as
  // many as the pixels, otherwise a stream, shorter or longer, that must
  // give them all.
  if (!held.empty() && held.size() != pixels && !covers(held.data(), held.size(), pixels)) return false;
  spritefile::EntryHeader header = spritefile::header_of(record);
  header.size = spritefile::size_for(static_cast<uint32_t>(held.size()));
  out.clear();
  spritefile::put_entry(out, header, held.data());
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
