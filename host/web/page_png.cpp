// PNG shots in a browser page, where there is no libpng: the page's canvas
// encodes them, and they are written like any other file (into the page's
// file system, from where the page offers them).
#include <cstdio>

#include "host/png_image.h"
#include "host/web/page.h"
#include "platform/host_files/host_files.h"

namespace pc {

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  return write_rgb_png(path, Frame::kWidth, Frame::kHeight, frame.rgb.data(), error);
}

bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
  std::vector<uint8_t> png;
  if (width <= 0 || height <= 0 || rgb == nullptr || !host::page::encode_png(width, height, rgb, png)) {
    if (error) *error = path + ": the page could not encode the picture";
    return false;
  }
  std::string why;
  if (util::save_file(path, [&](std::FILE* file) { return std::fwrite(png.data(), 1, png.size(), file) == png.size(); },
                      &why))
    return true;
  if (error) *error = path + ": " + why;
  return false;
}

}  // namespace pc
