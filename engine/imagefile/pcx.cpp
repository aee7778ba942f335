// 256-colour PCX pictures: the header, the run-length scan lines and the
// palette after the marker byte, between files and sprites records.
#include <algorithm>
#include <cstring>

#include "imagefile/imagefile.h"
#include "input/input.h"
#include "palette/palette.h"

uint8_t pcx_header[kPcxHeaderBytes] = {};

namespace {

constexpr char kExtension[] = ".pcx";

// Header fields. Only the picture's size is looked at on loading, and bytes
// per line where the stream holds lines padded to it.
constexpr size_t kXmax = 8;
constexpr size_t kYmax = 10;
constexpr size_t kBytesPerLine = 66;

using spritefile::kRunCount;
using spritefile::kRunHeader;
// 8-bit file components to the DAC's 6 bits and back.
constexpr int kComponentShift = 2;
// Scan lines padded past the width are decoded whole before the padding goes:
// this bounds that buffer whatever a hostile header says (real padding is a
// byte or three a line).
constexpr size_t kLargestPaddedPicture = size_t{1} << 18;

// The header Save_Pcx writes: version 5, run-length, 8 bits, a 320 x 200
// picture at 320 x 200 dots, the standard 16 colours, one plane of 320 bytes
// a line. Xmax, Ymax and bytes per line are then set from the record.
constexpr uint8_t kHeaderTemplate[kPcxHeaderBytes] = {
    0x0A, 0x05, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x01, 0xC7, 0x00, 0x40, 0x01, 0xC8, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0x00, 0x00, 0xAA,
    0x00, 0xAA, 0xAA, 0x55, 0x00, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0x55, 0xFF,
    0x55, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF,
    0x00, 0x01, 0x40, 0x01,
};

// The scan lines of bytes_per_line bytes, decoded whole, without their padding.
bool unpadded_pixels(const uint8_t* stream, size_t length, uint16_t width, uint16_t height,
                     uint16_t bytes_per_line, imagefile::Bytes& pixels) {
  const size_t decoded = size_t{bytes_per_line} * height;
  if (decoded > kLargestPaddedPicture) return false;
  imagefile::Bytes lines(decoded);
  if (!rle::decode(stream, length, lines.data(), decoded)) return false;
  pixels.resize(size_t{width} * height);
  for (size_t row = 0; row < height; ++row)
    std::copy_n(lines.begin() + static_cast<ptrdiff_t>(row * bytes_per_line), width,
                pixels.begin() + static_cast<ptrdiff_t>(row * width));
  return true;
}

// The stream for the file: the record's own when it is one already, else
// its pixels encoded row by row.
bool file_stream(const sprites& record, imagefile::Bytes& stream) {
  imagefile::Bytes pixels;
  if (record.x < 1 || record.y < 1 || !imagefile::record_pixels(record, pixels)) return false;
  const auto width = static_cast<uint16_t>(record.x);
  const auto height = static_cast<uint16_t>(record.y);
  if (Get_Rle(&record) != 0 && spritefile::data_bytes(record.size) < pixels.size()) {
    stream = imagefile::held_bytes(record);
    if (imagefile::is_pcx_stream(stream.data(), stream.size(), width, height)) return true;
  }
  stream = imagefile::pcx_encode(pixels.data(), width, height);
  return true;
}

}  // namespace

namespace imagefile {

Bytes pcx_encode(const uint8_t* pixels, uint16_t width, uint16_t height) {
  Bytes out;
  out.reserve(size_t{width} * height);
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* line = pixels + row * width;
    for (size_t at = 0; at < width;) {
      const uint8_t colour = line[at];
      size_t run = 1;
      while (at + run < width && run < kRunCount && line[at + run] == colour) ++run;
      if (run >= 2 || colour >= kRunHeader) out.push_back(static_cast<uint8_t>(kRunHeader | run));
      out.push_back(colour);
      at += run;
    }
  }
  return out;
}

bool is_pcx_stream(const uint8_t* stream, size_t length, uint16_t width, uint16_t height) {
  const size_t pixels = size_t{width} * height;
  size_t in = 0, done = 0;
  while (in < length && done < pixels) {
    const uint8_t code = stream[in++];
    size_t count = 1;
    if (code >= kRunHeader) {
      if (in >= length) return false;
      ++in;
      count = code & kRunCount;
    }
    // A run may end at a row end but not go past it.
    if (count > width - done % width) return false;
    done += count;
  }
  return done == pixels && in == length;
}

bool parse_pcx(const uint8_t* file, size_t length, uint8_t (&header)[kPcxHeaderBytes], Picture& picture,
               Palette& palette) {
  if (length < kPcxHeaderBytes + kPcxTrailerBytes) return false;
  const uint8_t* head = file;
  const uint32_t width = uint32_t{word_at(head + kXmax)} + 1;
  const uint32_t height = uint32_t{word_at(head + kYmax)} + 1;
  const size_t pixels = size_t{width} * height;
  if (width > INT16_MAX || height > INT16_MAX || pixels > kLargestPicture) return false;

  const uint8_t* stream = file + kPcxHeaderBytes;
  const size_t stream_length = length - kPcxHeaderBytes - kPcxTrailerBytes;
  picture.x = static_cast<int16_t>(width);
  picture.y = static_cast<int16_t>(height);
  const uint16_t bytes_per_line = word_at(head + kBytesPerLine);
  Bytes raw;
  // Lines padded past the width, as other writers pad them, lose their
  // padding; a header whose bytes per line the stream does not hold is read
  // as lines of the width, like every other field it is not checked.
  const bool padded = bytes_per_line > width && unpadded_pixels(stream, stream_length, static_cast<uint16_t>(width),
                                                                static_cast<uint16_t>(height), bytes_per_line, raw);
  if (!padded && stream_length < pixels) {
    // The usual file: the stream is the record's data as it stands.
    if (!covers(stream, stream_length, pixels)) return false;
    picture.data.assign(stream, stream + stream_length);
  } else {
    // Padded lines, or a stream no shorter than its pixels (which a record
    // would take for raw data): decoded, and encoded again when that is shorter.
    if (!padded) {
      raw.resize(pixels);
      if (!rle::decode(stream, stream_length, raw.data(), pixels)) return false;
    }
    picture.data.resize(pixels);
    const size_t encoded =
        rle::encode(raw.data(), pixels, static_cast<uint16_t>(width), picture.data.data(), picture.data.size());
    if (encoded == 0)
      picture.data = std::move(raw);
    else
      picture.data.resize(encoded);
  }
  std::memcpy(header, head, kPcxHeaderBytes);
  const uint8_t* colours = file + length - vga::kPaletteBytes;
  for (size_t i = 0; i < vga::kPaletteBytes; ++i) palette[i] = static_cast<uint8_t>(colours[i] >> kComponentShift);
  return true;
}

}  // namespace imagefile

int8_t Load_Pcx(char* name, size_t capacity, sprites* record) {
  std::string file;
  const int8_t status = imagefile::read_named(name, capacity, kExtension, file);
  if (status != kLoaded) return status;
  uint8_t header[kPcxHeaderBytes];
  imagefile::Picture picture;
  imagefile::Palette palette;
  if (!imagefile::parse_pcx(reinterpret_cast<const uint8_t*>(file.data()), file.size(), header, picture, palette) ||
      !imagefile::take_picture(*record, picture))
    return kUnusableImage;
  std::memcpy(pcx_header, header, sizeof header);
  imagefile::take_palette(palette);
  return kLoaded;
}

int8_t Load_Pcx(const char* name, sprites* record) {
  int8_t status = kNotOpened;
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { status = Load_Pcx(copy, capacity, record); });
  return status;
}

void Save_Pcx(char* name, size_t capacity, sprites* record) {
  if (name == nullptr) return;
  if (Get_Rle(record) == 0) Incode_Pcx(record);
  imagefile::Bytes stream;
  if (!file_stream(*record, stream)) return;
  uint8_t palette[vga::kPaletteBytes];
  pc::far_copy_out(palette, Main_Pal.ptr(), sizeof palette);
  for (uint8_t& component : palette) component = static_cast<uint8_t>(component << kComponentShift);
  const auto width = static_cast<uint16_t>(record->x);
  const auto height = static_cast<uint16_t>(record->y);
  util::save_named(name, capacity, kExtension, [&](std::FILE* file) {
    std::memcpy(pcx_header, kHeaderTemplate, sizeof pcx_header);
    util::set_word(pcx_header + kXmax, static_cast<uint16_t>(width - 1));
    util::set_word(pcx_header + kYmax, static_cast<uint16_t>(height - 1));
    util::set_word(pcx_header + kBytesPerLine, width);
    return std::fwrite(pcx_header, 1, sizeof pcx_header, file) == sizeof pcx_header &&
           std::fwrite(stream.data(), 1, stream.size(), file) == stream.size() &&
           std::fputc(kPcxPaletteMarker, file) != EOF &&
           std::fwrite(palette, 1, sizeof palette, file) == sizeof palette;
  });
}

void Save_Pcx(const char* name, sprites* record) {
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { Save_Pcx(copy, capacity, record); });
}
