#pragma once
// PNG pictures between bytes and pixels (libpng), for the asset converter.
//
// The reader is a plain function over a host buffer, so that it can be
// handed any bytes at all: it answers with a picture or with why not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A decoded PNG. Every picture has its pixels as RGBA; an indexed (palette)
// PNG also keeps its indices and its colour map (PLTE with the alpha of tRNS).
struct PngPicture {
  int width = 0;
  int height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;  // indexed: width x height colour map entries
  std::vector<Rgba> colour_map;  // indexed: 1..256 entries
  std::vector<Rgba> pixels;      // width x height, row after row
};

// The largest picture read: sides and pixel count, far beyond any sprite,
// tile set or map picture, so that a hostile header cannot ask for gigabytes.
constexpr int kLargestPngSide = 16384;
constexpr size_t kLargestPngPixels = size_t{1} << 24;

// Any PNG of up to kLargestPngPixels pixels (16-bit, grey, interlaced and
// low bit depths included). False, and why in error, for anything else.
bool decode_png(const uint8_t* data, size_t size, PngPicture& picture, std::string& error);

// An 8-bit indexed PNG: width x height indices into colour_map (1..256
// entries); a tRNS chunk is written when an entry is not opaque.
Bytes encode_indexed_png(int width, int height, const std::vector<uint8_t>& indices,
                         const std::vector<Rgba>& colour_map);
// An 8-bit RGB PNG of width x height x 3 bytes.
Bytes encode_rgb_png(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace assets
