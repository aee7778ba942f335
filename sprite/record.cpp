// The sprites record and the sprite data file. Entries are read into host
// buffers and checked before anything reaches far memory, so a short or
// hostile file can only end a load early, never write outside a block.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/input.h"
#include "palette/palette.h"
#include "sprite/sprite.h"

namespace {

constexpr char kExtension[] = ".spr";
constexpr uint16_t kEntryHeaderBytes = 6;  // size, x, y
constexpr uint16_t kEmptySize = 4;         // size counts x and y

uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void put_word(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

bool read_exactly(std::FILE* file, void* buffer, size_t count) { return std::fread(buffer, 1, count, file) == count; }

void clear(sprites& record) {
  pc::far_free(record.image);
  record = sprites{};
}

int8_t load(uint16_t first, uint16_t last, std::FILE* file, sprites* array) {
  uint8_t signature[sizeof kSpriteSignature];
  uint8_t palette[vga::kPaletteBytes];
  // A file too short for its palette is no sprite file either.
  if (!read_exactly(file, signature, sizeof signature) ||
      std::memcmp(signature, kSpriteSignature, sizeof signature) != 0 ||
      !read_exactly(file, palette, sizeof palette))
    return kWrongSignature;
  pc::far_copy_in(Img_Pal.ptr(), palette, sizeof palette);
  if (PALETTE_SET != 0) Set_Palette();

  // A skipped entry whose size is below 4 ends the load as a loaded one does:
  // the entries after it are not entries Spr_Number counts.
  bool at_end = false;
  for (uint16_t skipped = 0; skipped < first && !at_end; ++skipped) {
    uint8_t size[2];
    at_end = !read_exactly(file, size, sizeof size) || word_at(size) < kEmptySize ||
             std::fseek(file, word_at(size), SEEK_CUR) != 0;
  }
  std::vector<uint8_t> data;
  for (uint32_t i = first; i <= last; ++i) {
    sprites& record = array[i];
    uint8_t header[kEntryHeaderBytes];
    if (at_end || !read_exactly(file, header, sizeof header) || word_at(header) < kEmptySize) {
      clear(record);  // cut short, or a size that cannot count its own x and y
      break;
    }
    const uint16_t size = word_at(header);
    const auto width = static_cast<int16_t>(word_at(header + 2));
    const auto height = static_cast<int16_t>(word_at(header + 4));
    if (size == kEmptySize) {
      record.size = size;
      record.x = width;
      record.y = height;
      continue;
    }
    data.resize(size - kEmptySize);
    if (!read_exactly(file, data.data(), data.size())) {
      clear(record);
      break;
    }
    record.size = size;
    record.x = width;
    record.y = height;
    record.image = pc::far_malloc(static_cast<uint32_t>(data.size()));
    if (!record.image) return kOutOfMemory;
    pc::far_copy_in(record.image, data.data(), data.size());
  }
  return kLoaded;
}

// The entries as bytes; the caller's cleared records become empty ones.
std::string entries(uint16_t first, uint16_t last, sprites* array) {
  std::string out;
  for (uint32_t i = first; i <= last; ++i) {
    sprites& record = array[i];
    if (record.size == 0) record.size = kEmptySize;
    const uint16_t pixels = static_cast<uint16_t>(record.x * record.y);
    const bool has_data = pixels != 0 && record.image && record.size > kEmptySize;
    put_word(out, has_data ? record.size : kEmptySize);
    put_word(out, static_cast<uint16_t>(record.x));
    put_word(out, static_cast<uint16_t>(record.y));
    if (has_data) {
      const size_t at = out.size();
      out.resize(at + record.size - kEmptySize);
      pc::far_copy_out(reinterpret_cast<uint8_t*>(out.data() + at), record.image,
                                   record.size - kEmptySize);
    }
  }
  return out;
}

void save(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array) {
  if (name == nullptr) return;
  std::string bytes(kSpriteSignature, sizeof kSpriteSignature);
  bytes.resize(kSpriteHeaderBytes);
  pc::far_copy_out(reinterpret_cast<uint8_t*>(bytes.data() + sizeof kSpriteSignature), Main_Pal.ptr(),
                               vga::kPaletteBytes);
  bytes += entries(first, last, array);
  util::save_named(name, capacity, kExtension,
                   [&bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); });
}

uint16_t count(std::FILE* file) {
  uint8_t signature[sizeof kSpriteSignature];
  if (!read_exactly(file, signature, sizeof signature) ||
      std::memcmp(signature, kSpriteSignature, sizeof signature) != 0 ||
      std::fseek(file, vga::kPaletteBytes, SEEK_CUR) != 0)
    return 0;
  uint16_t entries = 0;
  for (;;) {
    uint8_t size[2];
    if (!read_exactly(file, size, sizeof size)) break;
    // The entry counts when its last byte is there. A size below 4 cannot
    // count its own x and y: it ends the count, as it ends a load.
    const uint16_t bytes = word_at(size);
    if (bytes < kEmptySize || std::fseek(file, bytes - 1, SEEK_CUR) != 0 || std::fgetc(file) == EOF) break;
    ++entries;
  }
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
