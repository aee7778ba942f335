// The asset converter's PNG reader, fed a file by name as its commands read
// one (read_file, then decode_png): a picture whose sizes agree with its
// pixels, or why not. A picture read is written again by the converter's own
// writers and read back to the same pixels, and taken as a palette.
#include "fuzz/harness.h"
#include "tools/assets/colours.h"
#include "tools/assets/files.h"
#include "tools/assets/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input("f.png", data, size);
  const std::vector<uint8_t> bytes = assets::read_file(path);
  FUZZ_CHECK(bytes.size() == size, "read_file");
  assets::PngPicture picture;
  std::string error;
  if (!assets::decode_png(bytes.data(), bytes.size(), picture, error)) {
    FUZZ_CHECK(!error.empty(), "refused without a reason");
    return 0;
  }
  const size_t pixels = size_t(picture.width) * size_t(picture.height);
  FUZZ_CHECK(picture.width >= 1 && picture.height >= 1 && picture.width <= assets::kLargestPngSide &&
                 picture.height <= assets::kLargestPngSide && pixels <= assets::kLargestPngPixels,
             "sides " + std::to_string(picture.width) + " x " + std::to_string(picture.height));
  FUZZ_CHECK(picture.pixels.size() == pixels, "RGBA pixels");
  if (picture.indexed) {
    FUZZ_CHECK(picture.indices.size() == pixels, "indices");
    FUZZ_CHECK(!picture.colour_map.empty() && picture.colour_map.size() <= 256, "colour map");
    for (size_t i = 0; i < pixels; ++i) {
      FUZZ_CHECK(picture.indices[i] < picture.colour_map.size(), "an index past the colour map");
      FUZZ_CHECK(picture.pixels[i] == picture.colour_map[picture.indices[i]], "a pixel that is not its entry");
    }
    // Written again as the converter writes indexed pictures: the same picture.
    assets::PngPicture again;
    const assets::Bytes written =
        assets::encode_indexed_png(picture.width, picture.height, picture.indices, picture.colour_map);
    FUZZ_CHECK(assets::decode_png(written.data(), written.size(), again, error), "its copy: " + error);
    FUZZ_CHECK(again.indexed && again.indices == picture.indices && again.colour_map == picture.colour_map,
               "its indexed copy differs");
  }
  if (pixels <= (size_t{1} << 20)) {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels * 3);
    for (const assets::Rgba& p : picture.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    assets::PngPicture again;
    const assets::Bytes written = assets::encode_rgb_png(picture.width, picture.height, rgb);
    FUZZ_CHECK(assets::decode_png(written.data(), written.size(), again, error), "its RGB copy: " + error);
    for (size_t i = 0; i < pixels; ++i)
      FUZZ_CHECK(again.pixels[i].r == rgb[3 * i] && again.pixels[i].g == rgb[3 * i + 1] &&
                     again.pixels[i].b == rgb[3 * i + 2] && again.pixels[i].a == 255,
                 "its RGB copy differs");
  }
  // What the palette commands take from a picture.
  assets::Palette palette{};
  if (assets::palette_from_png(picture, palette, error))
    for (const uint8_t c : palette) FUZZ_CHECK(c <= 63, "a palette entry over 63");
  (void)assets::palette_of(picture);
  return 0;
}
