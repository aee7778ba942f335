#pragma once
/// \defgroup imagefile imagefile/: PCX, CEL, SED and overlap files, the mosaic
/// Image files: 256-colour PCX pictures (pcx.cpp), Autodesk Animator CEL and
/// the engine's own SED pictures (cel_sed.cpp), overlap data files with two
/// palettes (overlap.cpp), and the mosaic effect (mosaic.cpp). Each picture is
/// one `sprites` record (sprite/sprite.h).
///
/// File names take the forms of the palette files: a writable buffer with its
/// capacity (the extension appended in place when the name has no '.' and the
/// buffer has room), a char array, or const text completed in a copy. Only a
/// regular file loads. A save writes a new file and puts it in place of the old
/// one only once it is complete; a save that cannot be made leaves the old file
/// as it was.
///
/// Loading: the whole file is read and checked in host memory before anything
/// changes. A file that does not load leaves the record, Img_Pal, Main_Pal, the
/// DAC and the caller's palettes as they were (save the overlap file's
/// palettes when only the image has no room, see Load_Ovl). A loaded record holds either its
/// x * y pixels raw, or a run-length stream shorter than x * y bytes that
/// decodes to all of them; a picture without pixels gives the empty record
/// (size 4, null image). Like Load_Spr, a load does not free what the record
/// held before: callers Free it first.
///
/// Pictures are limited to 65531 pixels, so that size (4 + the bytes held)
/// stays a 16-bit count; larger ones do not load and are not saved.
/// @{

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "sprite/sprite.h"

/// Loaders return kLoaded (1) or kNotOpened (0) from sprite/sprite.h, or:
/// PCX, CEL, SED: too little memory, or a file that does not hold a picture
/// (cut short, too large, a layout that does not fit a record).
constexpr int8_t kUnusableImage = -1;
// Overlap files: kWrongSignature (-1) also for a file whose signature is
// right but whose contents are cut short, do not fit a record, or are too
// large; kOutOfMemory (-2) when the far heap has no room for the image.

constexpr size_t kLargestPicture = 0xFFFF - 4;  ///< pixels, and bytes held by a record
/// No loader reads a larger file: far beyond any picture of 65531 pixels.
constexpr size_t kLargestImageFile = size_t{1} << 20;

// ---- PCX (pcx.cpp) ----
// ZSoft PCX version 5, one plane of 8 bits per pixel, run-length encoded,
// then the marker 0x0C and 256 (red, green, blue) triples of 8-bit components.
// Runs are the sprites' own code, so a picture loads as an encoded record.

/// The bytes of a PCX file's header.
constexpr size_t kPcxHeaderBytes = 128;
constexpr size_t kPcxTrailerBytes = 1 + vga::kPaletteBytes;  ///< the bytes after a PCX picture: the marker, then the palette
constexpr uint8_t kPcxPaletteMarker = 0x0C;  ///< the byte before a PCX file's palette

/// The header of the PCX file last loaded or saved; zeros at start.
extern uint8_t pcx_header[kPcxHeaderBytes];

/// The record: x = Xmax + 1, y = Ymax + 1. No other header field is checked
/// (manufacturer, version, encoding, depth, planes, Xmin, Ymin): any file is
/// read as a run-length picture of one 8-bit plane. Scan lines padded beyond
/// the width (other writers pad odd widths to even), where the stream holds
/// lines of the header's bytes per line, lose their padding, and the picture
/// is encoded again, row by row. The file's palette, shifted to 6-bit DAC
/// values, goes to Img_Pal and, with PALETTE_SET, also to Main_Pal and the DAC.
/// kUnusableImage for a file that is shorter than header and palette, has a
/// picture over 65531 pixels or image data that ends before the last pixel;
/// and when there is no memory.
int8_t Load_Pcx(char* name, size_t capacity, sprites* record);
/// Load_Pcx of constant text, completed in a copy.
int8_t Load_Pcx(const char* name, sprites* record);
/// Load_Pcx of a char array, whose capacity the compiler knows.
template <size_t N>
int8_t Load_Pcx(char (&name)[N], sprites* record) {
  return Load_Pcx(name, N, record);
}
/// Writes the record as PCX with Main_Pal (components times 4). A raw record is
/// first encoded in place with Incode_Pcx, as the file holds it. Every scan line
/// of the file is encoded on its own: an encoded record whose stream is already
/// so is written unchanged; any other (runs across row ends, or a raw record
/// that did not encode shorter) is encoded for the file from its pixels, and
/// the record is not changed. Bytes per line is the width, odd or even. A
/// record that does not hold its whole picture is not written.
void Save_Pcx(char* name, size_t capacity, sprites* record);
/// Save_Pcx of constant text, completed in a copy.
void Save_Pcx(const char* name, sprites* record);
/// Save_Pcx of a char array, whose capacity the compiler knows.
template <size_t N>
void Save_Pcx(char (&name)[N], sprites* record) {
  Save_Pcx(name, N, record);
}

// ---- CEL and SED (cel_sed.cpp) ----
// CEL: a 32-byte header (0x9119, width, height, ...), 768 bytes of 6-bit
// palette, then width x height raw pixels. SED: one sprite-file entry (size,
// x, y, size - 4 bytes of data, raw or encoded), then 768 bytes of 6-bit
// palette. Loading puts the palette in Img_Pal (and with PALETTE_SET shows it);
// saving writes Main_Pal.

constexpr size_t kCelHeaderBytes = 32;      ///< the bytes of a CEL file's header
constexpr uint16_t kCelSignature = 0x9119;  ///< the first word of a CEL file, as written

/// A raw record. The CEL header's signature, depth and compression are not
/// looked at. kUnusableImage: a negative size, over 65531 pixels, a file that
/// ends before the last pixel, or no memory.
int8_t Load_Cel(char* name, size_t capacity, sprites* record);
/// Load_Cel of constant text, completed in a copy.
int8_t Load_Cel(const char* name, sprites* record);
/// Load_Cel of a char array, whose capacity the compiler knows.
template <size_t N>
int8_t Load_Cel(char (&name)[N], sprites* record) {
  return Load_Cel(name, N, record);
}
/// Writes the record's pixels raw; an encoded record is decoded for the file
/// and stays as it is. A record that does not hold its whole picture is not
/// written.
void Save_Cel(char* name, size_t capacity, sprites* record);
/// Save_Cel of constant text, completed in a copy.
void Save_Cel(const char* name, sprites* record);
/// Save_Cel of a char array, whose capacity the compiler knows.
template <size_t N>
void Save_Cel(char (&name)[N], sprites* record) {
  Save_Cel(name, N, record);
}
/// The entry as stored. A size of 4 is the empty record; kUnusableImage for a
/// size below 4, data that do not give x * y pixels, a file that ends early, or
/// no memory.
int8_t Load_Sed(char* name, size_t capacity, sprites* record);
/// Load_Sed of constant text, completed in a copy.
int8_t Load_Sed(const char* name, sprites* record);
/// Load_Sed of a char array, whose capacity the compiler knows.
template <size_t N>
int8_t Load_Sed(char (&name)[N], sprites* record) {
  return Load_Sed(name, N, record);
}
/// A raw record is first encoded in place with Incode_Data (it stays raw when
/// that is not shorter), then written in its form: all size - 4 bytes, as
/// Save_Spr writes them, also a stream longer than the pixels. A record
/// without data is written as the empty entry (size 4); one whose stream does
/// not give its pixels is not written.
void Save_Sed(char* name, size_t capacity, sprites* record);
/// Save_Sed of constant text, completed in a copy.
void Save_Sed(const char* name, sprites* record);
/// Save_Sed of a char array, whose capacity the compiler knows.
template <size_t N>
void Save_Sed(char (&name)[N], sprites* record) {
  Save_Sed(name, N, record);
}

// ---- Overlap data files (overlap.cpp) ----
// The 29-byte signature, two palettes of 768 bytes (6-bit), one entry as in
// SED. Both palettes belong to the caller.

/// The signature an overlap file begins with.
constexpr char kOverlapSignature[29] = "Over-Lap Data File Ver 3.05\x1A";

/// pal1 and pal2 get the file's palettes; with PALETTE_SET pal1 also becomes
/// Img_Pal and is shown (Set_Palette). Entry rules as Load_Sed; an entry that
/// does not fit is kWrongSignature. Without room for the image the result is
/// kOutOfMemory with pal1 and pal2 already filled; the record, Img_Pal,
/// Main_Pal and the DAC stay as they were.
int8_t Load_Ovl(char* name, size_t capacity, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2);
/// Load_Ovl of constant text, completed in a copy.
int8_t Load_Ovl(const char* name, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2);
/// Load_Ovl of a char array, whose capacity the compiler knows.
template <size_t N>
int8_t Load_Ovl(char (&name)[N], sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  return Load_Ovl(name, N, record, pal1, pal2);
}
/// As Save_Sed, with the two palettes in place of Main_Pal.
void Save_Ovl(char* name, size_t capacity, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2);
/// Save_Ovl of constant text, completed in a copy.
void Save_Ovl(const char* name, sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2);
/// Save_Ovl of a char array, whose capacity the compiler knows.
template <size_t N>
void Save_Ovl(char (&name)[N], sprites* record, pc::FarPtr<uint8_t> pal1, pc::FarPtr<uint8_t> pal2) {
  Save_Ovl(name, N, record, pal1, pal2);
}

// ---- The file formats over host bytes (pcx.cpp, cel_sed.cpp, overlap.cpp, record_data.cpp) ----
/// What the loaders check before anything reaches far memory, and what the
/// savers write.
namespace imagefile {

using Bytes = std::vector<uint8_t>;              ///< bytes of a file, host side
using Palette = uint8_t[vga::kPaletteBytes];  ///< a palette: 256 entries of 6-bit red, green, blue

/// A picture as a record will hold it.
struct Picture {
  int16_t x = 0;  ///< width in pixels
  int16_t y = 0;  ///< height in pixels
  Bytes data;  ///< x * y raw pixels, or a stream shorter than that; empty: no pixels
  /// The record's size: 4 + the bytes held.
  uint16_t size() const { return spritefile::size_for(static_cast<uint32_t>(data.size())); }
};

/// True when the stream yields at least `pixels` pixels before it ends.
bool covers(const uint8_t* stream, size_t length, size_t pixels);
/// The picture's stream for a PCX file: every row of `width` pixels encoded on
/// its own, runs of up to 63, a single colour of 0xC0 or more as C1 colour,
/// however long the stream gets.
Bytes pcx_encode(const uint8_t* pixels, uint16_t width, uint16_t height);
/// True when the stream is one: it ends exactly after width * height pixels
/// and no run crosses a row end.
bool is_pcx_stream(const uint8_t* stream, size_t length, uint16_t width, uint16_t height);

/// A PCX file's bytes: its header, the picture and the palette as 6-bit values.
bool parse_pcx(const uint8_t* file, size_t length, uint8_t (&header)[kPcxHeaderBytes], Picture& picture,
               Palette& palette);
/// A CEL file's bytes: the picture (raw) and the palette.
bool parse_cel(const uint8_t* file, size_t length, Picture& picture, Palette& palette);
/// A SED file's bytes: the picture and the palette.
bool parse_sed(const uint8_t* file, size_t length, Picture& picture, Palette& palette);
/// kLoaded, or kWrongSignature for a wrong signature as for contents that do
/// not fit.
int8_t parse_ovl(const uint8_t* file, size_t length, Picture& picture, Palette& pal1,
                 Palette& pal2);

/// The entry at `entry`, of which `length` bytes are in the file, as a record
/// will hold it: size 4 is the empty picture; raw data of x * y bytes, or a
/// stream shorter than that which covers them, as they are; a stream of more
/// bytes than the pixels, decoded. False for anything else. `end` is where
/// the entry ends.
bool entry_picture(const uint8_t* entry, size_t length, Picture& picture, size_t& end);
/// The record's entry bytes (size, x, y, data) as SED and overlap files hold
/// them; false when it cannot be written (see Save_Sed).
bool entry_bytes(const sprites& record, Bytes& out);
/// The record's x * y pixels, raw or decoded; false when it does not hold them
/// all, or the picture has a negative side or is over 65531 pixels.
bool record_pixels(const sprites& record, Bytes& pixels);
/// The bytes at the record's image (size - 4 of them; none without an image).
Bytes held_bytes(const sprites& record);

/// The whole file of the completed name into content: kLoaded, kNotOpened
/// (missing, not a regular file, ...), or kUnusableImage (over
/// kLargestImageFile bytes, or it could not be read).
int8_t read_named(char* name, size_t capacity, const char* extension, std::string& content);
/// The picture into the record, in a new far block; false without room, and
/// the record is left as it was.
bool take_picture(sprites& record, const Picture& picture);
/// Img_Pal := palette; with PALETTE_SET also Main_Pal and the DAC.
void take_palette(const Palette& palette);
/// Little-endian words, as every file format reads and writes them.
using util::put_word;
using util::word_at;

}  // namespace imagefile

// ---- Mosaic (mosaic.cpp) ----
// The sprite drawn in square blocks, each filled with the colour of the pixel
// at its top-left corner and block + 1 pixels square, so that it overlaps the
// next block to its right and below by one pixel, the later block winning.
// The last blocks reach up to block pixels beyond the sprite's right and
// bottom edges. Block 0 or 1 draws the sprite itself (mode 0, COPY_MODE). An
// encoded record is drawn from its decoded pixels and stays encoded; a record
// without a whole picture draws nothing.

/// Unclipped, through pImgFill: the caller keeps the whole mosaic (x .. x +
/// width + block, y .. y + height + block) on the page.
void Mojaik(int16_t x, int16_t y, const sprites* record, uint8_t block);
/// Clipped to the window _XL.._XR, _YL.._YR, through CBar; a block reaching
/// past coordinate 32767 ends there instead of wrapping round.
void CMojaik(int16_t x, int16_t y, const sprites* record, uint8_t block);

/// @}
