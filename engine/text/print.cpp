// The 8 x 8 font printer and the global object every part of the program
// prints through.
#include "display/display.h"
#include "text/text.h"

namespace {

constexpr uint8_t kFontVector = 0x43;
constexpr uint8_t kGlyphBytes = 8;
constexpr uint8_t kBytesPerGlyphRow = 1;

// Characters of a zero-terminated string, from far memory or from the host.
struct FarText {
  pc::FarPtr<uint8_t> str;
  bool is_null() const { return !str; }
  uint8_t operator[](int32_t i) const { return str[i]; }
};
struct HostText {
  const char* str;
  bool is_null() const { return str == nullptr; }
  uint8_t operator[](int32_t i) const { return static_cast<uint8_t>(str[i]); }
};

// Calls draw(character, pixel x) for each character up to the terminator,
// and no further than the first character that starts right of the page:
// nothing beyond it could be drawn, and an unterminated string ends there.
template <class Text, class Draw>
void each_character(const Text& text, int16_t x, Draw draw) {
  if (text.is_null()) return;
  const int32_t page_width = 4 * int32_t{_VBPL};
  for (int32_t i = 0;; ++i) {
    const uint8_t c = text[i];
    const int32_t at = x + kGlyphSize * i;
    if (c == 0 || at >= page_width) return;
    draw(c, at);
  }
}

pc::FarPtr<uint8_t> glyph(pc::FarPtr<uint8_t> font, uint8_t c) { return font + kGlyphBytes * c; }

// One opaque glyph through pBitImgCp, when its cell lies on the page.
void opaque_glyph(pc::FarPtr<uint8_t> font, uint8_t c, int32_t x, int32_t y, uint16_t colour) {
  if (!text::on_page(x, y, kGlyphSize, kGlyphSize)) return;
  const pc::FarPtr<uint8_t> source = glyph(font, c);
  pBitImgCp(source.segment(), source.offset(), kBytesPerGlyphRow, kGlyphBytes, _POFF[y], static_cast<uint16_t>(x),
            _VBPL, static_cast<uint8_t>(colour));
}

template <class Text>
void print_plain(pc::FarPtr<uint8_t> font, int16_t x, int16_t y, const Text& text, uint16_t fc) {
  each_character(text, x, [&](uint8_t c, int32_t at) { opaque_glyph(font, c, at, y, fc); });
}

template <class Text>
void print_shadowed(pc::FarPtr<uint8_t> font, int16_t x, int16_t y, const Text& text, uint16_t fc, uint16_t bc) {
  each_character(text, x, [&](uint8_t c, int32_t at) {
    // The shadow first: where the two cells overlap the character's own
    // opaque copy wins.
    if (bc != 0) opaque_glyph(font, c, at + 1, y + 1, bc);
    opaque_glyph(font, c, at, y, fc);
  });
}

template <class Text>
void print_aligned(pc::FarPtr<uint8_t> font, int16_t x, int16_t y, const Text& text, uint16_t fc) {
  each_character(text, x, [&](uint8_t c, int32_t at) {
    // Division truncating toward zero would move a character left of the
    // page onto it: such characters are not drawn.
    if (at < 0) return;
    const int32_t byte_column = at / 4;
    if (!text::on_page(4 * byte_column, y, kGlyphSize, kGlyphSize)) return;
    const pc::FarPtr<uint8_t> source = glyph(font, c);
    pFBitImgCp(source.segment(), source.offset(), kBytesPerGlyphRow, kGlyphBytes, _POFF[y],
               static_cast<uint16_t>(byte_column), _VBPL, static_cast<uint8_t>(fc));
  });
}

}  // namespace

class Print Print;

bool text::on_page(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!_POFF || x < 0 || y < 0 || x + width > 4 * int32_t{_VBPL} || y + height > int32_t{_VTR}) return false;
  // A page that the application placed where its last rows have no entries
  // in its row table (the pages' or the split region's): those rows are not
  // on it.
  const struct {
    pc::FarPtr<uint16_t> rows;
    int32_t size;
  } tables[] = {{_PYOFF.ptr(), kRowTableSize}, {_SPYOFF.ptr(), kScreenRows}};
  for (const auto& table : tables) {
    if (_POFF.segment() != table.rows.segment()) continue;
    const int32_t first_row = (int32_t{_POFF.offset()} - table.rows.offset()) / 2;
    if (first_row < 0 || first_row >= table.size) continue;
    return first_row + y + height <= table.size;
  }
  return true;
}

Print::Print() : FontPtr(pc::get_vect(kFontVector).addr()) {}

void Print::StringPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc) const {
  print_plain(FontPtr, x, y, FarText{str}, fc);
}
void Print::StringCPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc, uint16_t bc) const {
  print_shadowed(FontPtr, x, y, FarText{str}, fc, bc);
}
void Print::StringFPrint(int16_t x, int16_t y, pc::FarPtr<uint8_t> str, uint16_t fc) const {
  print_aligned(FontPtr, x, y, FarText{str}, fc);
}

void Print::StringPrint(int16_t x, int16_t y, const char* str, uint16_t fc) const {
  print_plain(FontPtr, x, y, HostText{str}, fc);
}
void Print::StringCPrint(int16_t x, int16_t y, const char* str, uint16_t fc, uint16_t bc) const {
  print_shadowed(FontPtr, x, y, HostText{str}, fc, bc);
}
void Print::StringFPrint(int16_t x, int16_t y, const char* str, uint16_t fc) const {
  print_aligned(FontPtr, x, y, HostText{str}, fc);
}
