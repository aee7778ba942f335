// The sprites record and the sprite data file. Entries are read into host
// buffers and checked before anything reaches far memory, so a short or
// hostile file can only end a load early, never write outside a block.
#include <cstdio>
#include <cstring>
#include <vector>

#include "input/input.h"
#include "palette/palette.h"
#include "sprite/sprite.h"

namespace {

using spritefile::EntryHeader;
using spritefile::kEmptySize;

constexpr char kExtension[] = ".spr";

bool read_exactly(std::FILE* file, void* buffer, size_t count) { return std::fread(buffer, 1, count, file) == count; }

void clear(sprites& record) {
  pc::far_free(record.image);
  record = sprites{};
}

// The file's length, and its position from then on, read once: what each
// entry is checked against.
class EntryWalk {
 public:
  explicit EntryWalk(std::FILE* file) : file_(file) {
    if (std::fseek(file, 0, SEEK_END) == 0) {
      const long end = std::ftell(file);
      length_ = end < 0 ? 0 : static_cast<size_t>(end);
    }
    std::rewind(file);
  }
  // The signature, then the palette into `palette`; false when the file does
  // not begin so.
  bool read_start(uint8_t (&palette)[vga::kPaletteBytes]) {
    uint8_t signature[sizeof kSpriteSignature];
    return read(signature, sizeof signature) && std::memcmp(signature, kSpriteSignature, sizeof signature) == 0 &&
           read(palette, sizeof palette);
  }
  // The next entry's header, when the file holds the whole entry; false at
  // the end of the entries, for a size below 4, or an entry cut short.
  bool next(EntryHeader& header) {
    uint8_t bytes[spritefile::kEntryHeaderBytes];
    return read(bytes, sizeof bytes) && spritefile::parse_entry_header(bytes, sizeof bytes, header) &&
           spritefile::check_entry(header, length_ - at_) == spritefile::Refusal::None;
  }
  bool read(void* buffer, size_t count) {
    if (length_ - at_ < count || !read_exactly(file_, buffer, count)) return false;
    at_ += count;
    return true;
  }
  bool skip(size_t count) {
    if (length_ - at_ < count || std::fseek(file_, static_cast<long>(count), SEEK_CUR) != 0) return false;
    at_ += count;
    return true;
  }

 private:
  std::FILE* file_;
  size_t length_ = 0;
  size_t at_ = 0;
};

int8_t load(uint16_t first, uint16_t last, std::FILE* file, sprites* array) {
  EntryWalk walk(file);
  uint8_t palette[vga::kPaletteBytes];
  // A file too short for its palette is no sprite file either.
  if (!walk.read_start(palette)) return kWrongSignature;
  pc::far_copy_in(Img_Pal.ptr(), palette, sizeof palette);
  if (PALETTE_SET != 0) Set_Palette();

  bool at_end = false;
  EntryHeader header;
  for (uint16_t skipped = 0; skipped < first && !at_end; ++skipped)
    at_end = !walk.next(header) || !walk.skip(spritefile::data_bytes(header.size));
  std::vector<uint8_t> data;
  for (uint32_t i = first; i <= last; ++i) {
    sprites& record = array[i];
    if (at_end || !walk.next(header)) {
      clear(record);  // cut short, or a size that cannot count its own x and y
      break;
    }
    data.resize(spritefile::data_bytes(header.size));
    if (!walk.read(data.data(), data.size())) {
      clear(record);
      break;
    }
    record.size = header.size;
    record.x = header.x;
    record.y = header.y;
    if (data.empty()) continue;  // an empty entry: image is not touched
    record.image = pc::far_malloc(static_cast<uint32_t>(data.size()));
    if (!record.image) return kOutOfMemory;
    pc::far_copy_in(record.image, data.data(), data.size());
  }
  return kLoaded;
}

// The entries as bytes; the caller's cleared records become empty ones.
void put_entries(uint16_t first, uint16_t last, sprites* array, std::vector<uint8_t>& out) {
  std::vector<uint8_t> data;
  for (uint32_t i = first; i <= last; ++i) {
    sprites& record = array[i];
    if (record.size == 0) record.size = kEmptySize;
    const bool has_data = rle::pixel_count(record) != 0 && record.image && record.size > kEmptySize;
    EntryHeader header = spritefile::header_of(record);
    if (!has_data) header.size = kEmptySize;
    data.resize(spritefile::data_bytes(header.size));
    pc::far_copy_out(data.data(), record.image, data.size());
    spritefile::put_entry(out, header, data.data());
  }
}

void save(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array) {
  if (name == nullptr) return;
  std::vector<uint8_t> bytes(kSpriteSignature, kSpriteSignature + sizeof kSpriteSignature);
  bytes.resize(spritefile::kEntriesOffset);
  pc::far_copy_out(bytes.data() + spritefile::kPaletteOffset, Main_Pal.ptr(), vga::kPaletteBytes);
  put_entries(first, last, array, bytes);
  util::save_named(name, capacity, kExtension,
                   [&bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); });
}

// The whole entries: a size below 4 cannot count its own x and y and ends the
// count, as it ends a load, and an entry whose last byte is missing is not
// counted.
uint16_t count(std::FILE* file) {
  EntryWalk walk(file);
  uint8_t palette[vga::kPaletteBytes];
  if (!walk.read_start(palette)) return 0;
  uint16_t entries = 0;
  EntryHeader header;
  while (walk.next(header) && walk.skip(spritefile::data_bytes(header.size))) ++entries;
  return entries;
}

}  // namespace

int8_t Load_Spr(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array) {
  std::FILE* file = util::open_named(name, capacity, kExtension);
  if (file == nullptr) return kNotOpened;
  const int8_t status = load(first, last, file, array);
  std::fclose(file);
  return status;
}

int8_t Load_Spr(uint16_t first, uint16_t last, const char* name, sprites* array) {
  int8_t status = kNotOpened;
  util::with_writable_copy(name, [&](char* copy, size_t capacity) {
    status = Load_Spr(first, last, copy, capacity, array);
  });
  return status;
}

void Save_Spr(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array) {
  save(first, last, name, capacity, array);
}

void Save_Spr(uint16_t first, uint16_t last, const char* name, sprites* array) {
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { save(first, last, copy, capacity, array); });
}

uint16_t Spr_Number(char* name, size_t capacity) {
  std::FILE* file = util::open_named(name, capacity, kExtension);
  if (file == nullptr) return 0;
  const uint16_t entries = count(file);
  std::fclose(file);
  return entries;
}

uint16_t Spr_Number(const char* name) {
  uint16_t entries = 0;
  util::with_writable_copy(name, [&](char* copy, size_t capacity) { entries = Spr_Number(copy, capacity); });
  return entries;
}

void Free_Spr(uint16_t first, uint16_t last, sprites* array) {
  for (uint32_t i = first; i <= last; ++i) Free(&array[i]);
}

void Free(sprites* record) {
  pc::far_free(record->image);
  *record = sprites{};
}
