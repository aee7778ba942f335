#pragma once
// Writes frames as PNG images (libpng).

#include <cstdint>
#include <string>

#include "platform/vga/frame.h"

namespace pc {

// RGB, 8 bits a component, written beside the old file and renamed over it
// once complete. False (and errno-style text in *error) on failure, with the
// old file as it was.
bool write_png(const std::string& path, const Frame& frame, std::string* error = nullptr);
// The same for a picture of any size: width x height pixels of 8-bit red,
// green and blue, row after row (rgb holds width x height x 3 bytes).
bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error = nullptr);
// Reads a 320 x 200 RGB PNG written by write_png (or any 8-bit RGB/RGBA PNG of
// that size). False when the file is missing or not such an image. Native
// builds only: in a browser page the canvas writes PNGs, and nothing reads them.
bool read_png(const std::string& path, Frame& frame, std::string* error = nullptr);

}  // namespace pc
