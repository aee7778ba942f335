// PNG through libpng's full interface, from and to host buffers. libpng
// reports errors by longjmp: the frames that set the jump hold no C++ object,
// and what they fill lives in their callers.
#include "tools/assets/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace assets {
namespace {

// Turns PNG bytes into pixels and pixels into PNG bytes, with memory buffers standing in for
// files. Decoding checks the signature, lets read_header settle size, colour map and transforms,
// allocates the rows in decode_png, and has read_rows fill them before the result is unpacked to
// RGBA. Encoding goes through encode for both public writers, and write_to appends libpng's output
// to a vector. A Source is libpng's error pointer in both directions: on_error leaves its text
// there and jumps back to the running helper, which returns false.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t at;
  char message[160];
};

// Must not return, because libpng does not expect to go on after an error. The text is copied into
// the Source first, since it may lie in a frame that the jump abandons, as read_header's own size
// message does.
[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", text ? text : "damaged PNG data");
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The test subtracts instead of adding so that a huge count cannot wrap around; at stays within
// size because it advances by counts that passed this test.
void read_from(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "the file ends inside the picture");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

// What the header says, after the transforms asked for.
struct Header {
  png_uint_32 width = 0, height = 0;
  int colour_type = 0;
  bool indexed = false;
  size_t row_bytes = 0;
  int entries = 0;          // colour map entries of an indexed picture
  png_color palette[256];
  png_byte alpha[256];
  int alpha_entries = 0;
};

// Fills header and fixes the row layout; it has to succeed before read_rows runs. All that it
// fills belongs to decode_png, so a jump out of libpng leaves nothing here to destroy.
bool read_header(png_structp png, png_infop info, Header& header) {
  if (setjmp(png_jmpbuf(png))) return false;
  // libpng takes any size the format allows, so that a picture too large for
  // the converter is told as such (its own limit says only "Invalid IHDR data").
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  int depth = 0, interlace = 0;
  png_get_IHDR(png, info, &header.width, &header.height, &depth, &header.colour_type, &interlace, nullptr, nullptr);
  // Refused before any pixel memory is reserved. 16384 x 1024 is exactly 2^24 pixels and passes,
  // 16384 x 1025 does not.
  if (header.width > kLargestPngSide || header.height > kLargestPngSide ||
      size_t{header.width} * header.height > kLargestPngPixels) {
    char message[160];
    std::snprintf(message, sizeof message, "the picture is %lu x %lu pixels; the converter takes at most %d on a side and %zu in all",
                  static_cast<unsigned long>(header.width), static_cast<unsigned long>(header.height), kLargestPngSide,
                  kLargestPngPixels);
    png_error(png, message);
  }
  header.indexed = header.colour_type == PNG_COLOR_TYPE_PALETTE;
  if (header.indexed) {
    png_colorp entries = nullptr;
    if (!png_get_PLTE(png, info, &entries, &header.entries) || header.entries < 1 || header.entries > 256)
      png_error(png, "an indexed picture without a colour map");
    // Copied out of libpng's structures because decode_png destroys them before it builds the
    // colour map.
    std::memcpy(header.palette, entries, sizeof(png_color) * header.entries);
    png_bytep alpha = nullptr;
    png_color_16p unused = nullptr;
    if (png_get_tRNS(png, info, &alpha, &header.alpha_entries, &unused) && alpha) {
      // Keeps the alpha count within the colour map, and so within the 256 bytes of header.alpha.
      header.alpha_entries = std::min(header.alpha_entries, header.entries);
      std::memcpy(header.alpha, alpha, header.alpha_entries);
    } else {
      header.alpha_entries = 0;
    }
    png_set_packing(png);  // 1, 2 and 4 bits: one index a byte
  } else {
    // Whatever the file holds, these transforms bring a row to 8-bit RGBA. Opaque alpha is added
    // just where neither an alpha channel nor a tRNS chunk supplies one, or a pixel would get five
    // bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_tRNS_to_alpha(png);
    if (!(header.colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
      png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Transforms must be requested before this call, and the row size asked for after it, to
  // describe the converted rows.
  png_read_update_info(png, info);
  header.row_bytes = png_get_rowbytes(png, info);
  // A row 3 pixels wide must take 3 bytes when indexed and 12 otherwise; decode_png's unpacking
  // relies on it.
  const size_t wanted = header.indexed ? header.width : size_t{header.width} * 4;
  if (header.row_bytes != wanted) png_error(png, "an unexpected row layout");
  return true;
}

// Sets its own jump target, as the one in read_header died when that function returned.
// png_read_end reads on to the end chunk, so a file cut off after its pixels is refused too.
bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

struct Sink {
  Bytes* out;
};

void write_to(png_structp png, png_bytep data, png_size_t count) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + count);
}

// Nothing is buffered here, but a null pointer would make libpng fall back on its own stdio flush.
void flush(png_structp) {}

bool write_rows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

// Expects height rows of width x pixel_bytes bytes at pixels, without gaps. The row pointers refer
// to the caller's pixels, and an empty result means failure.
Bytes encode(int width, int height, int colour_type, const uint8_t* pixels, size_t pixel_bytes,
             const std::vector<Rgba>* colour_map) {
  Bytes out;
  Sink sink{&out};
  Source errors{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * pixel_bytes);
  std::vector<png_color> entries;
  std::vector<png_byte> alpha;
  png_set_write_fn(png, &sink, write_to, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colour_map) {
    bool translucent = false;
    for (const Rgba& c : *colour_map) {
      entries.push_back(png_color{c.r, c.g, c.b});
      alpha.push_back(c.a);
      translucent |= c.a != 255;
    }
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    // A fully opaque map gets no tRNS chunk; otherwise every entry's alpha is written, opaque ones
    // included.
    if (translucent) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  // Drops the part already written, so that a caller cannot take half a PNG for a whole one.
  if (!write_rows(png, info, rows.data())) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

bool decode_png(const uint8_t* data, size_t size, PngPicture& picture, std::string& error) {
  // The size test comes before png_sig_cmp, which reads eight bytes.
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  Source source{data, size, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "no memory to read the PNG";
    return false;
  }
  png_set_read_fn(png, &source, read_from);
  Header header;
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  bool read = read_header(png, info, header);
  if (read) {
    // The vectors are sized between the two helpers, outside any frame that a jump leaves.
    bytes.resize(header.row_bytes * header.height);
    rows.resize(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = bytes.data() + y * header.row_bytes;
    read = read_rows(png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) {
    error = source.message[0] ? source.message : "damaged PNG data";
    return false;
  }
  picture = PngPicture{};
  picture.width = static_cast<int>(header.width);
  picture.height = static_cast<int>(header.height);
  picture.indexed = header.indexed;
  const size_t count = size_t{header.width} * header.height;
  picture.pixels.resize(count);
  if (header.indexed) {
    // tRNS may be shorter than the colour map: with 4 entries and 2 alpha values, entries 2 and 3
    // become opaque.
    for (int i = 0; i < header.entries; ++i)
      picture.colour_map.push_back(Rgba{header.palette[i].red, header.palette[i].green, header.palette[i].blue,
                                        i < header.alpha_entries ? header.alpha[i] : png_byte{255}});
    picture.indices = std::move(bytes);
    for (size_t i = 0; i < count; ++i) {
      // A file can carry indices beyond its own colour map, so each is checked before the lookup.
      // By then picture is partly filled, and a caller must go by the result.
      if (picture.indices[i] >= picture.colour_map.size()) {
        error = "a pixel names colour " + std::to_string(picture.indices[i]) + " of a colour map of " +
                std::to_string(picture.colour_map.size());
        return false;
      }
      picture.pixels[i] = picture.colour_map[picture.indices[i]];
    }
  } else {
    for (size_t i = 0; i < count; ++i)
      picture.pixels[i] = Rgba{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
  }
  return true;
}

Bytes encode_indexed_png(int width, int height, const std::vector<uint8_t>& indices,
                         const std::vector<Rgba>& colour_map) {
  return encode(width, height, PNG_COLOR_TYPE_PALETTE, indices.data(), 1, &colour_map);
}

Bytes encode_rgb_png(int width, int height, const std::vector<uint8_t>& rgb) {
  return encode(width, height, PNG_COLOR_TYPE_RGB, rgb.data(), 3, nullptr);
}

}  // namespace assets
