/*
 * Writes and reads pictures as PNG files through libpng. Writing goes from write_png to
 * write_rgb_png, which lets util::save_file supply the stream that write_png_stream fills; reading
 * uses libpng's simplified interface and accepts one size only.
 */
#include "host/png_image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/host_files/host_files.h"

namespace pc {
namespace {

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// No C++ object lives in this frame: libpng's errors longjmp back into it.
bool write_png_stream(std::FILE* file, int width, int height, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Also covers a failed png_create_write_struct: info is then null too, and destroying a null png
  // does nothing.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in any libpng call below returns here with a nonzero value, so this must be set
  // before the first of them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // size_t(y) comes first so that the row offset is computed in size_t and not in int, which a
  // large picture could overflow.
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  return write_rgb_png(path, Frame::kWidth, Frame::kHeight, frame.rgb.data(), error);
}

bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
  std::string why;
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    set_error(error, path + ": no picture to write");
    return false;
  }
  if (util::save_file(path, [&](std::FILE* file) { return write_png_stream(file, width, height, rgb); }, &why))
    return true;
  set_error(error, path + ": " + why);
  return false;
}

bool read_png(const std::string& path, Frame& frame, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    set_error(error, path + ": " + image.message);
    return false;
  }
  // Must precede the final read, which fills frame.rgb with the image's own dimensions. Only this
  // path frees the image by hand: libpng does so itself when either read call fails and after a
  // finished read.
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
