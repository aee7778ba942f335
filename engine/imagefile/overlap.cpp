// Overlap data files: one picture with two palettes of the caller's.
#include <cstring>

#include "imagefile/imagefile.h"
#include "input/input.h"
#include "palette/palette.h"

namespace {

constexpr char kExtension[] = ".ovl";
// File layout: the signature, the first palette, the second palette, then one sprite-file entry.
// Each offset is built from the one before, so saving and parsing stay in step.
constexpr size_t kFirstPalette = sizeof kOverlapSignature;
constexpr size_t kSecondPalette = kFirstPalette + vga::kPaletteBytes;
constexpr size_t kEntry = kSecondPalette + vga::kPaletteBytes;

using imagefile::Bytes;

// Writes nothing and reports nothing when the name is null or entry_bytes refuses the record; both
// are settled before save_named is called.
void save(char* name, size_t capacity, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  if (name == nullptr) return;
  // A raw record is encoded through the caller's own pointer, not on a copy.
  if (Get_Rle(record) == 0) Incode_Data(record);
  Bytes entry;
  if (!imagefile::entry_bytes(*record, entry)) return;
  // Sized to the fixed part only, so the entry appended below starts exactly at kEntry.
  Bytes file(kEntry);
  std::memcpy(file.data(), kOverlapSignature, sizeof kOverlapSignature);
  pc::far_copy_out(file.data() + kFirstPalette, pal1, vga::kPaletteBytes);
  pc::far_copy_out(file.data() + kSecondPalette, pal2, vga::kPaletteBytes);
  file.insert(file.end(), entry.begin(), entry.end());
  util::save_named(name, capacity, kExtension,
                   [&](std::FILE* out) { return std::fwrite(file.data(), 1, file.size(), out) == file.size(); });
}

}  // namespace

namespace imagefile {

int8_t parse_ovl(const uint8_t* file, size_t length, Picture& picture, Palette& pal1, Palette& pal2) {
  // The first length test keeps memcmp inside the file; the last keeps length - kEntry from
  // wrapping round.
  if (length < sizeof kOverlapSignature || std::memcmp(file, kOverlapSignature, sizeof kOverlapSignature) != 0 ||
      length < kEntry)
    return kWrongSignature;
  size_t end = 0;
  // Checked before the palettes are copied: a refused entry leaves pal1 and pal2 untouched, though
  // picture may already be changed.
  if (!entry_picture(file + kEntry, length - kEntry, picture, end)) return kWrongSignature;
  std::memcpy(pal1, file + kFirstPalette, vga::kPaletteBytes);
  std::memcpy(pal2, file + kSecondPalette, vga::kPaletteBytes);
  return kLoaded;
}

}  // namespace imagefile

int8_t Load_Ovl(char* name, size_t capacity, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  std::string file;
  const int8_t read = imagefile::read_named(name, capacity, kExtension, file);
  // A file that is too large or fails while being read comes back as kUnusableImage and is
  // reported here as kWrongSignature.
  if (read != kLoaded) return read == kNotOpened ? kNotOpened : kWrongSignature;
  imagefile::Picture picture;
  imagefile::Palette first, second;
  const int8_t status =
      imagefile::parse_ovl(reinterpret_cast<const uint8_t*>(file.data()), file.size(), picture, first, second);
  if (status != kLoaded) return status;
  // The caller's palettes are filled before the image is allocated: without
  // room for it they hold the file's palettes (the record stays as it was).
  pc::far_copy_in(pal1, first, sizeof first);
  pc::far_copy_in(pal2, second, sizeof second);
  // The record's previous image pointer is overwritten, not freed.
  if (!imagefile::take_picture(*record, picture)) return kOutOfMemory;
  // Only the first palette reaches Img_Pal, and with PALETTE_SET at 0 not even that one, unlike
  // Load_Pcx, which fills Img_Pal regardless.
  if (PALETTE_SET != 0) imagefile::take_palette(first);
  return kLoaded;
}

int8_t Load_Ovl(const char* name, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  // Stands as the result if the callback is not run.
  int8_t status = kNotOpened;
  util::with_writable_copy(name,
                           [&](char* copy, size_t capacity) { status = Load_Ovl(copy, capacity, record, pal1, pal2); });
  return status;
}

void Save_Ovl(char* name, size_t capacity, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  save(name, capacity, record, pal1, pal2);
}

void Save_Ovl(const char* name, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { save(copy, capacity, record, pal1, pal2); });
}
