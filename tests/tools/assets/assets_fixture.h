/*
 * Runs the converter and turns files into bytes and back, so that tests can compare what it wrote
 * with what they built. png_file makes its pictures straight through libpng, while read_png goes
 * through the project's own decode_png, so an input made here never depends on the project's
 * encoder. rgba_png cuts a flat list of pixels into rows and leaves the rest to png_file.
 */
#pragma once
// What the converter's tests share: the tool run as a user runs it, PNG
// files of every kind written with libpng itself, and files read back.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/run_program.h"
#include "tools/assets/png_codec.h"

namespace assets::testing {

using pc::host::testing::Finished;
using pc::host::testing::TempDir;

inline std::string tool_path() { return std::string(UNCHAINED_BINARY_DIR) + "/bin/unchained-assets"; }
inline std::string demo_asset(const std::string& name) { return std::string(UNCHAINED_BINARY_DIR) + "/assets/" + name; }

inline Finished run_tool(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{tool_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  return pc::host::testing::run_program(argv, {}, dir);
}

inline std::vector<uint8_t> bytes_of(const std::string& path) {
  const std::string text = pc::host::testing::read_text(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  pc::host::testing::write_text(path, std::string(bytes.begin(), bytes.end()));
}

// Throws instead of using a gtest assertion, because a fatal assertion needs a function that
// returns void. The path goes into the message, as the decoder is given only bytes and cannot name
// the file.
inline PngPicture read_png(const std::string& path) {
  const std::vector<uint8_t> bytes = bytes_of(path);
  PngPicture picture;
  std::string error;
  if (!decode_png(bytes.data(), bytes.size(), picture, error)) throw std::runtime_error(path + ": " + error);
  return picture;
}

// A PNG of any colour type, depth and interlacing, through libpng: rows of
// packed samples as the format stores them.
struct PngShape {
  int width, height;
  int colour_type;  // PNG_COLOR_TYPE_...
  int depth;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  std::vector<png_byte> alpha = {};  // tRNS of an indexed picture
};

inline std::vector<uint8_t> png_file(const PngShape& shape, const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  // Interlaced or not, the rows are handed over whole and from top to bottom; png_write_png makes
  // the Adam7 passes itself.
  png_set_IHDR(png, info, shape.width, shape.height, shape.depth, shape.colour_type,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!shape.palette.empty()) png_set_PLTE(png, info, shape.palette.data(), static_cast<int>(shape.palette.size()));
  if (!shape.alpha.empty()) png_set_tRNS(png, info, shape.alpha.data(), static_cast<int>(shape.alpha.size()), nullptr);
  std::vector<png_bytep> pointers;
  for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGBA PNG of width x height pixels.
inline std::vector<uint8_t> rgba_png(int width, int height, const std::vector<Rgba>& pixels) {
  std::vector<std::vector<uint8_t>> rows(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // pixels lies row after row: at width 40, pixel (3, 2) is element 83.
      const Rgba& c = pixels[size_t(y) * width + x];
      rows[y].insert(rows[y].end(), {c.r, c.g, c.b, c.a});
    }
  return png_file({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8}, rows);
}

}  // namespace assets::testing
