// Palette files: the 768 bytes of one palette buffer, no header, 6-bit
// components as the DAC takes them.
#include <cstdio>

#include "input/input.h"
#include "palette/palette.h"

namespace {

// Moves whole palettes between files and far buffers. The functions taking a writable name and its
// capacity do the work: loads go through open_palette and read_palette, saves through
// save_palette. The other forms only bring their name into such a buffer and pass it on. Main_Pal
// is the shared palette: Load_Pal fills it and hands it to Set_BPal, Save_Pal writes it out, while
// Load_APal and Save_APal work on the buffer the caller gives. Only Load_Pal falls back on
// built-in colours when the file does not open.
constexpr size_t kPaletteBytes = vga::kPaletteBytes;

// Shown by Load_Pal when its file does not open: black, white, then ramps of
// colours and greys.
constexpr uint8_t kDefaultPalette[kPaletteBytes] = {
     0,  0,  0, 63, 63, 63,  8,  0,  7, 13,  0,  9,  // 0
    18,  0, 11, 23,  0, 13, 28,  0, 15, 33,  0, 17,  // 4
    38,  0, 19, 43,  0, 21, 48,  0, 23, 53,  0, 25,  // 8
    58,  0, 27,  0, 10,  0,  0, 15,  0,  0, 20,  0,  // 12
     0, 25,  0,  0, 30,  0,  0, 35,  0,  0, 40,  0,  // 16
     0, 45,  0,  0, 50,  0,  0, 55,  0,  0, 60,  0,  // 20
     0,  0, 20,  0,  0, 24,  0,  0, 28,  0,  0, 32,  // 24
     0,  0, 36,  0,  0, 40,  0,  0, 44,  0,  0, 48,  // 28
     0,  0, 52,  0,  0, 56,  0,  0, 60,  8,  8,  3,  // 32
    13, 13,  6, 18, 18,  9, 23, 23, 12, 28, 28, 15,  // 36
    33, 33, 18, 38, 38, 21, 43, 43, 24, 48, 48, 27,  // 40
    53, 53, 30, 58, 58, 33, 10,  0, 10, 15,  0, 15,  // 44
    20,  0, 20, 25,  0, 25, 30,  0, 30, 35,  0, 35,  // 48
    40,  0, 40, 45,  0, 45, 50,  0, 50, 55,  0, 55,  // 52
    60,  0, 60,  0, 10, 10,  0, 15, 15,  0, 20, 20,  // 56
     0, 25, 25,  0, 30, 30,  0, 35, 35,  0, 40, 40,  // 60
     0, 45, 45,  0, 50, 50,  0, 55, 55,  0, 60, 60,  // 64
     4,  4,  4, 15, 15, 15, 20, 20, 20, 25, 25, 25,  // 68
    30, 30, 30, 35, 35, 35, 40, 40, 40, 45, 45, 45,  // 72
    50, 50, 50, 55, 55, 55, 60, 60, 60, 20, 15, 10,  // 76
    25, 20, 15, 30, 25, 20, 35, 30, 25, 40, 35, 30,  // 80
    45, 40, 35, 50, 45, 40, 55, 50, 40, 60, 55, 50,  // 84
    10, 15, 20, 15, 20, 25, 20, 25, 30, 25, 30, 35,  // 88
    30, 35, 40, 35, 40, 45, 40, 45, 50, 45, 50, 55,  // 92
    50, 55, 60, 20, 10,  5, 25, 15, 10, 30, 20, 15,  // 96
    35, 25, 20, 40, 30, 25, 45, 35, 30, 50, 40, 35,  // 100
    55, 45, 40, 20, 10, 20, 25, 15, 25, 30, 20, 30,  // 104
    35, 25, 35, 40, 30, 40, 45, 35, 45, 50, 40, 50,  // 108
    55, 45, 55, 60, 55, 60, 20, 10, 15, 25, 15, 20,  // 112
    30, 20, 25, 35, 25, 30, 40, 30, 35, 45, 35, 40,  // 116
    50, 40, 45, 55, 45, 50, 60, 50, 55, 15, 10, 20,  // 120
    20, 15, 25, 25, 20, 30, 30, 25, 35, 35, 30, 40,  // 124
    40, 35, 45, 45, 40, 50, 50, 45, 55, 55, 50, 60,  // 128
    24, 20, 16, 27, 23, 19, 30, 26, 22, 34, 30, 26,  // 132
    37, 33, 29, 40, 36, 32, 43, 39, 35, 47, 43, 39,  // 136
    50, 46, 42, 53, 49, 45, 59, 55, 51, 63, 59, 55,  // 140
    63, 15, 15, 63, 21, 21, 63, 27, 27, 63, 33, 33,  // 144
    63, 39, 39, 63, 44, 39, 63, 51, 51, 63, 57, 57,  // 148
    63, 20,  5, 63, 25, 10, 63, 30, 15, 63, 35, 20,  // 152
    63, 40, 25, 63, 45, 30, 63, 50, 35, 63, 55, 40,  // 156
    20, 30, 10, 25, 35, 15, 30, 40, 20, 35, 45, 25,  // 160
    40, 50, 30, 45, 55, 35, 50, 60, 40, 55, 63, 45,  // 164
    34, 30, 38, 37, 33, 41, 41, 37, 45, 44, 40, 48,  // 168
    47, 43, 51, 51, 47, 55, 55, 51, 59, 59, 55, 63,  // 172
     0, 63, 63,  0, 63, 56,  0, 63, 47,  0, 63, 45,  // 176
     0, 63, 38,  0, 63, 32,  0, 63, 24,  0, 63, 30,  // 180
    10, 15, 25, 10, 20, 30, 14, 24, 34, 18, 28, 38,  // 184
    22, 32, 42, 26, 36, 46, 30, 40, 50, 34, 44, 54,  // 188
     0, 15, 10,  0, 20, 15,  0, 25, 20,  0, 30, 25,  // 192
     0, 35, 30,  0, 40, 35,  0, 45, 40,  0, 50, 44,  // 196
    26, 12, 12, 30, 16, 16, 34, 20, 20, 38, 24, 24,  // 200
    42, 28, 28, 46, 32, 32, 50, 36, 36, 54, 40, 40,  // 204
     6, 16, 16, 10, 20, 20, 14, 24, 24, 18, 28, 28,  // 208
    22, 32, 32, 26, 36, 36, 30, 40, 40, 34, 44, 44,  // 212
    15, 25, 63, 20, 30, 63, 25, 35, 63, 30, 40, 63,  // 216
    35, 45, 63, 40, 50, 63, 45, 55, 63, 50, 60, 63,  // 220
    20, 20,  0, 26, 26,  0, 32, 32,  0, 38, 38,  0,  // 224
    44, 44,  0, 50, 50,  0, 56, 56,  0, 62, 62,  0,  // 228
    10, 10,  5, 17, 17, 12, 24, 24, 19, 31, 31, 26,  // 232
    38, 38, 33, 45, 45, 40, 52, 52, 47, 60, 56, 52,  // 236
    56, 40, 32, 40, 24, 16, 32, 16,  8, 40,  0,  8,  // 240
    56, 48,  8,  0, 24, 16,  8, 32, 12,  8, 48, 24,  // 244
    20, 16, 12, 28, 24, 20, 36, 32, 28, 44, 40, 36,  // 248
    23, 33, 43, 60, 60, 60, 45, 45, 45, 20, 20, 20,  // 252
};

// The program's copy of the default palette, in its data segment like any far
// table; written out before each use, since a reboot clears memory.
pc::FarArray<uint8_t, vga::kPaletteBytes> Default_Pal;

// Loading and saving share this one constant, so both hand the same extension to the helpers that
// open the file.
constexpr char kExtension[] = ".pal";

// Null means the file did not open, and both loaders test for it. Otherwise the caller owns the
// stream and passes it to read_palette, which closes it.
std::FILE* open_palette(char* name, size_t capacity) { return util::open_named(name, capacity, kExtension); }

// The old file stays as it was unless all 768 bytes reach the new one.
void save_palette(char* name, size_t capacity, pc::FarPtr<uint8_t> pal) {
  // The callback reports success only when the full 768 bytes were written; a smaller count makes
  // it return false, which tells save_named that the new file is incomplete.
  util::save_named(name, capacity, kExtension,
                   [pal](std::FILE* file) { return pc::far_write(pal, kPaletteBytes, file) == kPaletteBytes; });
}

// A shorter file fills only the beginning of pal; the rest keeps its content.
void read_palette(std::FILE* file, pc::FarPtr<uint8_t> pal) {
  pc::far_read(pal, kPaletteBytes, file);
  // Ownership of the stream ends here, after a short read as well, so a caller must not touch or
  // close file afterwards.
  std::fclose(file);
}

}  // namespace

// Main_Pal and the palette given to Set_BPal hold the same colours afterwards, whether they came
// from the file or from the defaults.
void Load_Pal(char* name, size_t capacity) {
  if (std::FILE* file = open_palette(name, capacity)) {
    // A short file still counts as loaded and does not bring in the defaults. With 300 bytes,
    // entries 0 to 99 are replaced and entries 100 to 255 stay as Main_Pal had them.
    read_palette(file, Main_Pal);
    // Must follow the read, or the palette set would be the previous one.
    Set_BPal(Main_Pal);
    return;
  }
  // Set_BPal is given a far buffer, as on the file path, so the host table is first copied into
  // Default_Pal.
  for (size_t i = 0; i < kPaletteBytes; ++i) Default_Pal[static_cast<int32_t>(i)] = kDefaultPalette[i];
  Set_BPal(Default_Pal);
  // Main_Pal takes the defaults too; without this, a later Save_Pal would write the palette from
  // before the failed load.
  for (int32_t i = 0; i < vga::kPaletteBytes; ++i) Main_Pal[i] = Default_Pal[i];
}

// Writes Main_Pal as it stands at the call; colours set from another buffer are not in the file
// unless they were also copied there.
void Save_Pal(char* name, size_t capacity) { save_palette(name, capacity, Main_Pal); }

// When the file does not open, pal is left untouched and no defaults are filled in, so it should
// hold usable colours beforehand. The caller passes pal to the display itself if it wants it
// shown.
void Load_APal(char* name, size_t capacity, pc::FarPtr<uint8_t> pal) {
  if (std::FILE* file = open_palette(name, capacity)) read_palette(file, pal);
}

// pal must have 768 readable bytes, since the full palette size is written whatever the buffer was
// made for.
void Save_APal(char* name, size_t capacity, pc::FarPtr<uint8_t> pal) { save_palette(name, capacity, pal); }

// The worker takes a writable name, which a literal is not, so it gets a temporary copy along with
// that copy's capacity. The two arguments select the char* overload, so this does not call itself.
void Load_Pal(const char* name) {
  util::with_writable_copy(name, [](char* copy, size_t capacity) { Load_Pal(copy, capacity); });
}

void Save_Pal(const char* name) {
  util::with_writable_copy(name, [](char* copy, size_t capacity) { Save_Pal(copy, capacity); });
}

// The lambda captures pal by value, but that copies only the far pointer: the colours still land
// in the caller's buffer.
void Load_APal(const char* name, pc::FarPtr<uint8_t> pal) {
  util::with_writable_copy(name, [pal](char* copy, size_t capacity) { Load_APal(copy, capacity, pal); });
}

void Save_APal(const char* name, pc::FarPtr<uint8_t> pal) {
  util::with_writable_copy(name, [pal](char* copy, size_t capacity) { Save_APal(copy, capacity, pal); });
}

// For names held in far memory: the worker needs a host pointer, so with_far_name supplies a host
// buffer and its size. capacity describes the far name's buffer, not the length of the text.
void Load_Pal(pc::FarPtr<char> name, uint16_t capacity) {
  util::with_far_name(name, capacity, [](char* copy, size_t size) { Load_Pal(copy, size); });
}

void Save_Pal(pc::FarPtr<char> name, uint16_t capacity) {
  util::with_far_name(name, capacity, [](char* copy, size_t size) { Save_Pal(copy, size); });
}

void Load_APal(pc::FarPtr<char> name, uint16_t capacity, pc::FarPtr<uint8_t> pal) {
  util::with_far_name(name, capacity, [pal](char* copy, size_t size) { Load_APal(copy, size, pal); });
}

// Two far pointers with different roles: name is turned into a host buffer for the worker, while
// pal stays far and is read only when the file is written.
void Save_APal(pc::FarPtr<char> name, uint16_t capacity, pc::FarPtr<uint8_t> pal) {
  util::with_far_name(name, capacity, [pal](char* copy, size_t size) { Save_APal(copy, size, pal); });
}
