#pragma once
// Palettes and colour reduction for the asset converter.
//
// A palette is what the engine holds: 256 entries of 6-bit red, green and
// blue (the DAC's values, 0..63). An 8-bit colour becomes a DAC value by its
// top six bits, as the engine's PCX loader takes one, and a DAC value is
// shown as (v << 2) | (v >> 4), as the VGA's scan-out does: so a DAC value
// comes back from either 8-bit form of it, v << 2 as other programs write
// it or the colour the VGA shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/assets/png_codec.h"
#include "tools/lib/pixel_art.h"

namespace assets {

using Palette = art::Palette;

uint8_t to_dac(uint8_t component);
uint8_t from_dac(uint8_t value);
// Entry i of the palette as an 8-bit colour; alpha 255.
Rgba colour_of(const Palette& palette, int index);
// All 256 entries as a PNG colour map, `transparent` (when given) with alpha 0.
std::vector<Rgba> colour_map(const Palette& palette, std::optional<uint8_t> transparent = std::nullopt);

// ---- Text and picture palettes (plain functions over host buffers) ----
// GIMP palette: "GIMP Palette", optional Name: and Columns: lines, comments
// (#), then lines of red green blue (0..255) and an optional name.
bool parse_gpl(const uint8_t* data, size_t size, Palette& palette, std::string& error);
std::string format_gpl(const Palette& palette, const std::string& name);
// JASC (Paint Shop Pro): "JASC-PAL", "0100", the count (1..256), then lines
// of red green blue (0..255); CR LF or LF line ends.
bool parse_jasc(const uint8_t* data, size_t size, Palette& palette, std::string& error);
std::string format_jasc(const Palette& palette);
bool is_jasc(const uint8_t* data, size_t size);
// A swatch: 16 x 16 squares of kSwatchCell pixels, entry 16 r + c in row r,
// column c; written as an indexed PNG whose colour map is the palette.
constexpr int kSwatchCell = 8;
constexpr int kSwatchSide = 16 * kSwatchCell;
Bytes swatch_png(const Palette& palette);
// A PNG as a palette: an indexed one's colour map (entries past it black);
// an RGB one read as a swatch, at the centres of its 16 x 16 squares.
bool palette_from_png(const PngPicture& picture, Palette& palette, std::string& error);
// The engine's palette file: 768 bytes, each 0..63.
bool check_palette_file(const uint8_t* data, size_t size, std::string& error);

// ---- Colour reduction ----

// Pictures to be given one palette: their RGBA pixels, alpha 0 transparent.
struct Pixels {
  int width = 0;
  int height = 0;
  const std::vector<Rgba>* rgba = nullptr;
};

// One palette for the opaque pixels of all the pictures. `reserved` (the
// transparent index) is kept out of the colours and stays black. When the
// pictures have no more different colours (as the DAC holds them) than there
// are entries, each gets an entry of its own, in the order they first
// appear: the pictures come out exact. Otherwise libimagequant chooses them.
struct Reduction {
  Palette palette{};
  bool exact = false;
  bool chosen = true;  // false: libimagequant could not choose (no memory)
  int colours = 0;     // different opaque colours of the pictures (as the DAC holds them), or entries chosen
};
Reduction choose_palette(const std::vector<Pixels>& pictures, std::optional<uint8_t> reserved);

// The picture's indices in the palette: alpha 0 becomes `reserved` (or, with
// none, is taken as opaque), every other pixel the nearest entry other than
// `reserved`, with Floyd-Steinberg error diffusion when dither is set.
std::vector<uint8_t> remap(const Pixels& picture, const Palette& palette, std::optional<uint8_t> reserved,
                           bool dither);

// True when every index the picture uses shows, in the palette, the colour
// of its colour map as the DAC holds it (so its indices can be kept).
bool colour_map_fits(const PngPicture& picture, const Palette& palette);
// The PNG's colour map as a palette (entries past it black).
Palette palette_of(const PngPicture& picture);

}  // namespace assets
