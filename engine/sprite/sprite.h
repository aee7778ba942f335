#pragma once
/// \defgroup sprite sprite/: sprite records, files, the codec and the blitters
/// Sprites: the `sprites` record and the sprite data file (record.cpp), the
/// run-length codec and its work buffer (codec.cpp), range conversions
/// (convert.cpp), the planar blitter and its clipped front end (blit.cpp).
///
/// A sprite's pixels are linear, one colour index per byte, row after row,
/// held raw (x * y bytes) or as a run-length stream in one far-heap block that
/// the record owns. A record is raw exactly when size - 4 == x * y (16-bit).
///
/// Run-length stream: bytes 00..BF are one pixel each; C0 | n followed by a
/// colour is a run of n (0..63) pixels. There is no end marker: a decoder stops
/// after x * y pixels.
/// @{

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos.h"

// ---- The record and the sprite data file (record.cpp) ----

/// A sprite: its size, width and height, and the far-heap block of its pixels
/// (raw, or a run-length stream), which the record owns.
struct sprites {
  uint16_t size = 0;              ///< 4 + the bytes at image; 4 without data; 0 cleared
  int16_t x = 0;                  ///< width in pixels
  int16_t y = 0;                  ///< height in pixels
  pc::FarPtr<uint8_t> image{};    ///< the pixel bytes, raw or encoded; null when none
};

/// The file: the 28-byte signature "Sprites Data File Ver 3.05" 1A 00, the 768
/// bytes of a palette, then entries (size, x, y as little-endian words, then
/// size - 4 bytes of data) up to the end of the file.
constexpr char kSpriteSignature[28] = "Sprites Data File Ver 3.05\x1A";
/// The bytes before the first entry of a sprite file: the signature and the palette.
constexpr uint16_t kSpriteHeaderBytes = 28 + vga::kPaletteBytes;

// ---- The record's bytes (record_format.cpp) ----

/// The layout of a sprite record's bytes as files hold them: the sprite data
/// file, the SED and overlap pictures and the tools that write them share it.
/// An offset table, then pure parse, check and write functions over host
/// bytes, which the loaders and savers only put in order.
namespace spritefile {

/// The bytes that a record's size counts besides its data (the words x and
/// y), and so the size of a record without data.
constexpr uint16_t kEmptySize = 4;
/// Offset of the word size in an entry.
constexpr size_t kSizeOffset = 0;
/// Offset of the word x (the width) in an entry.
constexpr size_t kXOffset = 2;
/// Offset of the word y (the height) in an entry.
constexpr size_t kYOffset = 4;
/// The bytes of an entry before its data: size, x and y.
constexpr size_t kEntryHeaderBytes = 6;
/// Offset of the palette in a sprite data file, after the signature.
constexpr size_t kPaletteOffset = sizeof kSpriteSignature;
/// Offset of the first entry in a sprite data file, after the palette.
constexpr size_t kEntriesOffset = kPaletteOffset + vga::kPaletteBytes;
/// The run-length code: a byte from kRunHeader up is a run header ...
constexpr uint8_t kRunHeader = 0xC0;
/// ... whose low six bits count the pixels of the colour byte after it.
constexpr uint8_t kRunCount = 0x3F;

/// The bytes a record of this size holds at image: size - 4, none for a
/// size of 4 or below.
constexpr uint16_t data_bytes(uint16_t size) { return size > kEmptySize ? static_cast<uint16_t>(size - kEmptySize) : 0; }
/// The size of a record that holds `bytes` bytes of data, in 16 bits as the
/// record keeps it.
constexpr uint16_t size_for(uint32_t bytes) { return static_cast<uint16_t>(bytes + kEmptySize); }
/// True when a record of this size, width and height holds raw pixels:
/// size - 4 equals x * y, both taken to 16 bits.
constexpr bool is_raw(uint16_t size, int16_t x, int16_t y) {
  return static_cast<uint16_t>(size - kEmptySize) == static_cast<uint16_t>(x * y);
}

/// The header of an entry as stored: the record's size, x and y.
struct EntryHeader {
  /// 4 + the bytes of data that follow the header.
  uint16_t size = 0;
  /// The width in pixels.
  int16_t x = 0;
  /// The height in pixels.
  int16_t y = 0;
};

/// The header from an entry's first bytes; false when fewer than
/// kEntryHeaderBytes are given.
bool parse_entry_header(const uint8_t* bytes, size_t length, EntryHeader& header);

/// Why an entry cannot be read.
enum class Refusal {
  /// The entry can be read.
  None,
  /// A size below 4, which cannot count its own x and y.
  SizeBelowEmpty,
  /// Fewer bytes follow the header than its size counts.
  DataCutShort,
};
/// The header against the number of bytes that follow it.
Refusal check_entry(const EntryHeader& header, size_t bytes_after_header);

/// The header of a record as it stands.
EntryHeader header_of(const sprites& record);
/// An entry appended to out: the header, then data_bytes(header.size) bytes
/// from data.
void put_entry(std::vector<uint8_t>& out, const EntryHeader& header, const uint8_t* data);

}  // namespace spritefile

/// Status of Load_Spr (and of the other loaders of sprite-shaped data): loaded.
constexpr int8_t kLoaded = 1;
constexpr int8_t kNotOpened = 0;        ///< Status: the file does not open.
constexpr int8_t kWrongSignature = -1;  ///< Status: the file is not of its kind.
constexpr int8_t kOutOfMemory = -2;     ///< Status: the far heap has no room for the data.

// File names take the forms of the palette files: a writable buffer with its
// capacity (".spr" appended in place when there is room and no '.'), or const
// text completed in a copy.

/// Loads entries first..last into array[first..last] as stored (raw or
/// encoded); the file's palette goes to Img_Pal, and with PALETTE_SET also to
/// Main_Pal and the DAC. Records are not freed first. An entry cut short by
/// the end of the file, or one whose size is below 4, leaves its record
/// cleared and ends the load (status 1).
int8_t Load_Spr(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array);
/// Load_Spr of constant text, completed in a copy.
int8_t Load_Spr(uint16_t first, uint16_t last, const char* name, sprites* array);
/// Load_Spr of a char array, whose capacity the compiler knows.
template <size_t N>
int8_t Load_Spr(uint16_t first, uint16_t last, char (&name)[N], sprites* array) {
  return Load_Spr(first, last, name, N, array);
}
/// Writes array[first..last] as entries 0.. with Main_Pal as the palette. A
/// cleared record's size becomes 4. A record without pixels to write (null
/// image, or x * y == 0) is written as the empty entry (size 4), so that every
/// entry's size matches the bytes that follow it. The old file is replaced only
/// once the new one is complete.
void Save_Spr(uint16_t first, uint16_t last, char* name, size_t capacity, sprites* array);
/// Save_Spr of constant text, completed in a copy.
void Save_Spr(uint16_t first, uint16_t last, const char* name, sprites* array);
/// Save_Spr of a char array.
template <size_t N>
void Save_Spr(uint16_t first, uint16_t last, char (&name)[N], sprites* array) {
  Save_Spr(first, last, name, N, array);
}
/// The number of whole entries in the file; 0 when it does not open or has the
/// wrong signature. An entry whose size is below 4 ends the count, as it ends
/// a load.
uint16_t Spr_Number(char* name, size_t capacity);
/// Spr_Number of constant text.
uint16_t Spr_Number(const char* name);
/// Spr_Number of a char array.
template <size_t N>
uint16_t Spr_Number(char (&name)[N]) {
  return Spr_Number(name, N);
}
/// Releases the images of array[first..last] and clears the records.
void Free_Spr(uint16_t first, uint16_t last, sprites* array);
/// Releases the image of one record and clears it.
void Free(sprites* record);

// ---- Run-length codec and its work buffer (codec.cpp) ----

/// The codec itself, over host buffers: what the record operations, the
/// drawing calls and the image files share.
namespace rle {
/// The decoders this host can run. Each gives the same pixels and the same
/// result from the same stream; the vectorised ones need AVX2 (and BMI1) or
/// AVX-512 VBMI.
enum class Decoder : uint8_t { Portable, Avx2, Avx512Vbmi };
/// The fastest decoder this host runs (asked of the CPU once).
Decoder best_decoder();
/// Decodes until `pixels` bytes are out (a run reaching past them is cut).
/// False when the stream ends first; out's bytes are then of no use. A decoder
/// the host cannot run decodes portably.
bool decode(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels, Decoder decoder = best_decoder());
/// Encodes `count` pixels; row_width 0 lets runs cross row ends, otherwise a
/// run also ends at every multiple of row_width. The stream goes to out only
/// while it stays shorter than `count` and within `capacity` bytes: its length,
/// or 0 when it cannot be shorter.
size_t encode(const uint8_t* pixels, size_t count, uint16_t row_width, uint8_t* out, size_t capacity);
/// n of a record: x * y as a 16-bit product, as the codec counts pixels.
inline uint16_t pixel_count(const sprites& record) { return static_cast<uint16_t>(record.x * record.y); }
/// The size - 4 bytes a record holds at image, as a host copy; none without
/// an image.
std::vector<uint8_t> image_bytes(const sprites& record);
/// The record's stream decoded into the `pixels` bytes at destination, read
/// and written where they lie, or through host copies where either wraps
/// round its segment or the two share bytes. False when the stream ends
/// first; destination's bytes are then of no use.
bool decode_record(const sprites& record, pc::FarPtr<uint8_t> destination, uint16_t pixels);
/// The raw record's x * y pixels encoded (row_width as for encode) into at
/// most `capacity` bytes at destination, read and written where they lie, or
/// through host copies where either wraps round its segment or the two share
/// bytes: the stream's length, or 0 when it cannot end shorter than the
/// pixels within `capacity` bytes (or the record is not raw). Destination's
/// bytes past a length of 0 are of no use.
size_t encode_record(const sprites& record, uint16_t row_width, pc::FarPtr<uint8_t> destination, size_t capacity);
/// A work buffer's unit: the codec's sizes count thousands of bytes.
constexpr uint32_t kUnitBytes = 1000;
}  // namespace rle

extern pc::FarPtr<uint8_t> DECODE;  ///< the shared work buffer; null when none
extern uint8_t INCODE_SIZE;         ///< its size in units of 1000 bytes; 0: none
/// The largest work buffer, in units of 1000 bytes.
constexpr uint8_t kMaxCodecUnits = 64;

/// Releases any buffer, then allocates k (at most 64) thousand bytes: 1, or
/// 0xFF (and no buffer) when k is 0 or the far heap has no room.
uint8_t Decode_Init(uint8_t k);
/// Releases the work buffer DECODE; INCODE_SIZE becomes 0.
void Decode_End();

namespace rle {
/// True when the record's image lies in DECODE itself: enlarging the buffer
/// would release the record's image.
bool in_work_buffer(const sprites& record);
/// DECODE at least `pixels` bytes for the length of one call on `record` (when
/// the heap allows, and never when the record's image lies in the buffer),
/// then back to the size it had: what every user of the buffer does.
class WorkBuffer {
 public:
  /// Enlarges DECODE to hold `pixels` bytes for a call on `record`, where it must and can.
  WorkBuffer(uint32_t pixels, const sprites& record) : remembered_(INCODE_SIZE) {
    if (bytes() >= pixels || in_work_buffer(record)) return;
    enlarged_ = true;
    Decode_Init(static_cast<uint8_t>(std::min<uint32_t>(pixels / kUnitBytes + 1, kMaxCodecUnits)));
  }
  ~WorkBuffer() {
    if (enlarged_) Decode_Init(remembered_);  ///< 0: no buffer, as before
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  /// The work buffer's size in bytes now.
  size_t bytes() const { return size_t{INCODE_SIZE} * kUnitBytes; }
  /// True when the buffer was enlarged for this call.
  bool enlarged() const { return enlarged_; }

 private:
  uint8_t remembered_;
  bool enlarged_ = false;
};
}  // namespace rle
/// Encoded to raw through DECODE (enlarged for the call when too small). A
/// stream that ends before x * y pixels leaves the record unchanged, and so
/// do a buffer that cannot be enlarged and an image that is DECODE itself. The
/// new image cannot be allocated: the record is left with size x * y + 4 and
/// a null image.
void Decode_Data(sprites* record);
/// Raw to encoded (runs may cross row ends) when the stream is shorter than
/// x * y bytes; otherwise, when no memory is to be had, or when the image is
/// DECODE itself, unchanged.
void Incode_Data(sprites* record);
/// 0 when the record is raw, 1 when encoded.
uint8_t Get_Rle(const sprites* record);
/// Expands a skip/copy stream (groups of: a zero count byte, a 16-bit literal
/// count, the literals), then 200 zero bytes; the bytes written. A literal
/// count larger than what remains of the source copies only what remains.
uint16_t asmDecode(pc::FarPtr<uint8_t> source, pc::FarPtr<uint8_t> destination, int16_t length);
/// The page (0..3) that row 0 of the current page lies in, by 16000-byte bands.
uint8_t GActive_Page();

// ---- Conversions of index ranges (convert.cpp) ----
// Each uses a buffer of its own of k (at most 64) thousand bytes for the call;
// a record with more pixels than the buffer holds is skipped.

/// Decodes every record of the range that is not raw (size != x * y + 4), a
/// stream longer than its pixels too; a stream that ends before x * y pixels
/// leaves its record as it was.
void Decode_Spr(uint16_t first, uint16_t last, sprites* array, int8_t k);
/// Encodes array[first..last] where the stream is shorter (runs may cross row ends), each through a buffer of k thousand bytes.
void Incode_Spr(uint16_t first, uint16_t last, sprites* array, int8_t k);
/// Encodes one raw record with runs that end at every row end (for PCX).
void Incode_Pcx(sprites* record);

// ---- Planar blitter (blit.cpp) ----

/// 1: colour 0 is drawn; any other value: colour 0 is transparent.
extern uint8_t COPY_MODE;
/// Per mode: bit 1 reads source columns right to left, bit 0 rows bottom to top.
extern const uint8_t MODE_FLIP[8];

/// Modes 0..7: as stored, mirrored, upside down, half turn; quarter turn
/// anticlockwise, anti-diagonal mirror, main-diagonal mirror, quarter turn
/// clockwise (4..7 exchange the axes). Unclipped; the map mask is written once
/// per screen column.
void pSprCp0_7(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t xs, uint16_t ys, uint16_t offOfY,
               uint16_t XPos, uint16_t vbpl, uint16_t mode, uint16_t copyMode);
/// Clipped to _XL.._XR, _YL.._YR on the current page; source bytes per line xs.
void Spr_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, uint16_t mode);
/// The screen rectangle into memory, column by column through Read Map Select.
void GetImg(uint16_t offOfY, uint16_t XPos, uint16_t vbpl, uint16_t xs, uint16_t ys, uint16_t dseg, uint16_t doff,
            uint16_t dbpl);

// ---- Zoomed blitter (zoom.cpp) ----
// Nearest-neighbour scaling by error accumulators, in modes 0..3 (bit 0
// mirrors left to right, bit 1 turns upside down; 4 and above draw nothing).
// Destination pixel (i, j) shows source pixel (i * sxs / dxs, j * sys / dys),
// each index counted from the far end in a mirrored direction.

/// sxs x sys source pixels (sbpl bytes per line) onto dxs x dys screen pixels,
/// unclipped. A destination size of 0 or above 32767 (negative as a signed
/// word), or an empty source, draws nothing and writes no port.
void pZoomSpr0123(uint16_t sseg, uint16_t soff, uint16_t sbpl, uint16_t sxs, uint16_t sys, uint16_t offOfY,
                  uint16_t XPos, uint16_t vbpl, uint16_t dxs, uint16_t dys, uint16_t mode, uint16_t copyMode);
/// Zoom factors in 1/32 (32: own size) to the clip window of the current page:
/// the image is (xs * zx) >> 5 by (ys * zy) >> 5 pixels from (x, y). A factor
/// of 0 or below, or a product xs * zx or ys * zy above 32767, draws nothing.
/// A clipped draw samples afresh from the clipped edge: the screen pixels cut
/// off before it (counted in the mode's reading direction) skip
/// xs * skipped / dw source columns, and the cols visible columns show the
/// next xs * cols / dw of them (rows alike), so a visible pixel may show a
/// source pixel next to the one the whole image shows there. A strip thinner
/// than one zoomed source pixel shows the source column or row it starts at.
void ZSpr_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, int16_t zx, int16_t zy,
               uint16_t mode);

// ---- Rotated blitter (rotate.cpp) ----

/// 8192 x sin d for d = 0..90, rounded; entry 90 - d is the cosine.
extern const uint16_t SIN_TABLE[91];

/// The image turned anticlockwise by angle mod 360 degrees about its centre,
/// which goes to (x, y), at a scale of (angle / 16 + 8) / 32, clipped to the
/// window. Colour 0 is never drawn; LogicFlag applies. A negative angle, or
/// sizes whose 16-bit products would overflow (64 x (xs + ys), a side of the
/// box times the scale, from 32768 on), draw nothing.
void Rot_Mode(int16_t x, int16_t y, pc::FarPtr<uint8_t> image, uint16_t xs, uint16_t ys, int16_t angle);

// ---- Drawing operations on records (draw.cpp) ----
// All draw into the current page. Put_Spr, CPut_Spr, Rot_Spr, ZPut_Spr,
// ZCPut_Spr, CZPut_Spr and DZPut_Spr need a raw record (size - 4 == x * y
// with x, y > 0): an encoded, empty or cleared record draws nothing. Put_Spr, ZPut_Spr and
// Get_Spr do not clip, so the rectangle must lie on the page.

/// Modes 0..7 of pSprCp0_7 with COPY_MODE.
void Put_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode);
/// Put_Spr clipped to the window _XL.._XR, _YL.._YR.
void CPut_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode);
/// Rot_Mode about the centre (x, y).
void Rot_Spr(int16_t x, int16_t y, const sprites* record, int16_t angle);
/// Zoomed to width x height pixels (nothing when either is below 1), unclipped.
void ZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t width, int16_t height, uint8_t mode);
/// ZSpr_Mode with the zoom factors zx, zy (1/32) from the top-left corner (x, y).
void ZCPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode);
/// ZCPut_Spr keeping the centre of the sprite drawn at (x, y) unzoomed.
void CZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode);
/// ZCPut_Spr keeping the bottom row and horizontal centre of the sprite drawn at
/// (x, y) unzoomed: the image grows or shrinks upwards.
void DZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode);
/// Raw or encoded records of at most 64000 pixels, through DECODE (enlarged for
/// the call when too small): the clipped draw and the clipped zoom. A stream
/// that ends before x * y pixels draws nothing, and so does an encoded record
/// whose image lies in DECODE itself (a raw one is drawn where it lies). The
/// record is not changed.
void RPut_Spr(int16_t x, int16_t y, const sprites* record, uint8_t mode);
/// RPut_Spr zoomed by zx, zy (1/32), as ZCPut_Spr.
void RZPut_Spr(int16_t x, int16_t y, const sprites* record, int16_t zx, int16_t zy, uint8_t mode);
/// The screen rectangle of width x height pixels from (x, y) into the record,
/// raw, replacing its image. When no block is to be had (also for a negative
/// size or more than 65531 pixels) the record keeps the new x, y and size with
/// a null image, and nothing is read.
void Get_Spr(int16_t x, int16_t y, sprites* record, int16_t width, int16_t height);
/// Get_Spr, then Incode_Data: encoded when that is shorter.
void RGet_Spr(int16_t x, int16_t y, sprites* record, int16_t width, int16_t height);

/// @}
