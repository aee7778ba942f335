// CEL pictures (Autodesk Animator, uncompressed 8-bit) and SED pictures (one
// sprite-file entry and a palette), between files and sprites records.
#include <cstring>

#include "imagefile/imagefile.h"
#include "input/input.h"
#include "palette/palette.h"

namespace {

constexpr char kCelExtension[] = ".cel";
constexpr char kSedExtension[] = ".sed";

// CEL header fields.
constexpr size_t kCelWidth = 2;
constexpr size_t kCelHeight = 4;
constexpr size_t kCelDepth = 10;
constexpr size_t kCelDataSize = 12;
constexpr uint8_t kCelEightBits = 8;
// 32 header bytes plus 768 palette bytes put the first pixel at offset 800, which is also the
// shortest length parse_cel accepts.
constexpr size_t kCelPixels = kCelHeaderBytes + vga::kPaletteBytes;

using imagefile::Bytes;

// A copy in host memory, so that the savers can append it to the file bytes they build there.
imagefile::Bytes main_palette() {
  Bytes out(vga::kPaletteBytes);
  pc::far_copy_out(out.data(), Main_Pal.ptr(), out.size());
  return out;
}

// A short write counts as failure, and the result goes back to save_named through the savers'
// lambdas.
bool write_all(std::FILE* file, const Bytes& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The path shared by both loaders: read_named brings the whole file into host memory, parse checks
// it and fills two locals, and only then are the record and the palettes touched. The parser
// passed in is the only format-specific step besides the extension.
template <class Parse>
int8_t load(char* name, size_t capacity, const char* extension, sprites* record, Parse parse) {
  std::string file;
  const int8_t status = imagefile::read_named(name, capacity, extension, file);
  if (status != kLoaded) return status;
  imagefile::Picture picture;
  imagefile::Palette palette;
  // The order matters: take_picture can still fail for want of room, so the palette is taken only
  // after it succeeds. Otherwise a failed load would leave new colours with the old picture.
  if (!parse(reinterpret_cast<const uint8_t*>(file.data()), file.size(), picture, palette) ||
      !imagefile::take_picture(*record, picture))
    return kUnusableImage;
  imagefile::take_palette(palette);
  return kLoaded;
}

void save_cel(char* name, size_t capacity, sprites* record) {
  if (name == nullptr) return;
  Bytes pixels;
  if (!imagefile::record_pixels(*record, pixels)) return;
  // Header fields not set below stay zero.
  Bytes file(kCelHeaderBytes, 0);
  util::set_word(file.data(), kCelSignature);
  util::set_word(file.data() + kCelWidth, static_cast<uint16_t>(record->x));
  util::set_word(file.data() + kCelHeight, static_cast<uint16_t>(record->y));
  file[kCelDepth] = kCelEightBits;
  util::set_long(file.data() + kCelDataSize, static_cast<uint32_t>(pixels.size()));
  const Bytes palette = main_palette();
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  util::save_named(name, capacity, kCelExtension, [&](std::FILE* out) { return write_all(out, file); });
}

void save_sed(char* name, size_t capacity, sprites* record) {
  if (name == nullptr) return;
  // This changes the caller's record, not a copy, and comes before anything is written: the record
  // may stay encoded even when the save then fails.
  if (Get_Rle(record) == 0) Incode_Data(record);
  Bytes file;
  if (!imagefile::entry_bytes(*record, file)) return;
  const Bytes palette = main_palette();
  file.insert(file.end(), palette.begin(), palette.end());
  util::save_named(name, capacity, kSedExtension, [&](std::FILE* out) { return write_all(out, file); });
}

}  // namespace

namespace imagefile {

bool parse_cel(const uint8_t* file, size_t length, Picture& picture, Palette& palette) {
  if (length < kCelPixels) return false;
  // A stored word of 0x8000 or more turns negative here and is refused below, before the
  // conversion to size_t could make it huge.
  const auto width = static_cast<int16_t>(word_at(file + kCelWidth));
  const auto height = static_cast<int16_t>(word_at(file + kCelHeight));
  if (width < 0 || height < 0) return false;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The subtraction cannot wrap, because length is at least kCelPixels by now. A 320 x 200 picture
  // needs 64000 bytes after offset 800, so 64800 in all; bytes beyond that are ignored.
  if (pixels > kLargestPicture || length - kCelPixels < pixels) return false;
  picture.x = width;
  picture.y = height;
  picture.data.assign(file + kCelPixels, file + kCelPixels + pixels);
  std::memcpy(palette, file + kCelHeaderBytes, vga::kPaletteBytes);
  return true;
}

bool parse_sed(const uint8_t* file, size_t length, Picture& picture, Palette& palette) {
  // The entry, then the palette after it.
  size_t end = 0;
  // entry_picture must run first, since it sets end; the palette is then looked for right behind
  // the entry.
  if (!entry_picture(file, length, picture, end) || length - end < vga::kPaletteBytes) return false;
  std::memcpy(palette, file + end, vga::kPaletteBytes);
  return true;
}

}  // namespace imagefile

int8_t Load_Cel(char* name, size_t capacity, sprites* record) {
  return load(name, capacity, kCelExtension, record, imagefile::parse_cel);
}

int8_t Load_Cel(const char* name, sprites* record) {
  // Stays the result if the lambda is not run.
  int8_t status = kNotOpened;
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { status = Load_Cel(copy, capacity, record); });
  return status;
}

void Save_Cel(char* name, size_t capacity, sprites* record) { save_cel(name, capacity, record); }

void Save_Cel(const char* name, sprites* record) {
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { save_cel(copy, capacity, record); });
}

int8_t Load_Sed(char* name, size_t capacity, sprites* record) {
  return load(name, capacity, kSedExtension, record, imagefile::parse_sed);
}

int8_t Load_Sed(const char* name, sprites* record) {
  int8_t status = kNotOpened;
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { status = Load_Sed(copy, capacity, record); });
  return status;
}

void Save_Sed(char* name, size_t capacity, sprites* record) { save_sed(name, capacity, record); }

// Only the name is copied: the encoding in place still reaches the caller's record.
void Save_Sed(const char* name, sprites* record) {
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { save_sed(copy, capacity, record); });
}
