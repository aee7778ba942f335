#include "host/png_image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace pc {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    set_error(error, path + ": " + std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    set_error(error, path + ": out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    set_error(error, path + ": cannot write PNG");
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, Frame::kWidth, Frame::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < Frame::kHeight; ++y)
    png_write_row(png, const_cast<png_bytep>(frame.pixel(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    set_error(error, path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool read_png(const std::string& path, Frame& frame, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    set_error(error, path + ": " + image.message);
    return false;
  }
  if (image.width != Frame::kWidth || image.height != Frame::kHeight) {
    png_image_free(&image);
    set_error(error, path + ": not a 320 x 200 image");
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  if (!png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr)) {
    set_error(error, path + ": " + image.message);
    return false;
  }
  return true;
}

}  // namespace pc
