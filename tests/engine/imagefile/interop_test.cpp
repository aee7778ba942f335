// PCX files exchanged with independent programs, Pillow and ImageMagick, in
// both directions: what Save_Pcx writes they read with the same pixels and
// palette, and what they write Load_Pcx reads so, padded scan lines and
// streams longer than 64 KB included. Both programs are required (Debian
// packages python3-pil and imagemagick, which tools/install-build-deps
// installs); without them these tests fail and say so.
#include <cstdlib>
#include <random>

#include "tests/engine/imagefile/imagefile_fixture.h"

namespace imagefile_test {
namespace {

constexpr char kPython[] = "/usr/bin/python3";    // Debian's, where python3-pil installs Pillow
constexpr char kConvert[] = "/usr/bin/convert";  // ImageMagick's

bool run(const std::string& command) { return std::system((command + " >tool.log 2>&1").c_str()) == 0; }

// Writes a P-mode picture read from pixels.bin and palette.bin as a PCX.
constexpr char kPillowWrite[] = R"(
import sys
from PIL import Image
width, height = int(sys.argv[1]), int(sys.argv[2])
image = Image.frombytes('P', (width, height), open('pixels.bin', 'rb').read())
image.putpalette(list(open('palette.bin', 'rb').read()))
image.save(sys.argv[3], format='PCX')
)";

// Reads a PCX: its mode and size, the indices and the 8-bit palette.
constexpr char kPillowRead[] = R"(
import sys
from PIL import Image
image = Image.open(sys.argv[1])
image.load()
open('read.txt', 'w').write('%s %s %d %d' % (image.format, image.mode, image.size[0], image.size[1]))
open('read.bin', 'wb').write(bytes(image.getdata()))
open('read.pal', 'wb').write(bytes(image.getpalette()[:768]))
)";

class Interop : public ImageFileTest {
 protected:
  void SetUp() override {
    ImageFileTest::SetUp();
    ASSERT_TRUE(run(std::string(kPython) + " -c 'import PIL'"))
        << "Pillow is not installed for " << kPython << ": apt-get install python3-pil (tools/install-build-deps)";
    ASSERT_TRUE(run(std::string(kConvert) + " -version") && contents("tool.log").find("ImageMagick") != std::string::npos)
        << kConvert << " is not ImageMagick's: apt-get install imagemagick (tools/install-build-deps)";
  }
  static bool python(const char* script, const std::string& arguments) {
    write_file("script.py", script);
    return run(std::string(kPython) + " script.py " + arguments);
  }
};

// Every index once, then runs, high colours and noise.
Bytes sample_pixels(size_t count, unsigned seed) {
  Bytes out(count);
  std::mt19937 random(seed);
  for (size_t i = 0; i < count; ++i)
    out[i] = i < 256 ? static_cast<uint8_t>(i) : (i / 97) % 2 ? 0xC3 : static_cast<uint8_t>(random());
  return out;
}

std::string eight_bit_palette() {
  std::string out(768, '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>((i * 37 + i / 3) & 0xFF);
  return out;
}

TEST_F(Interop, PillowReadsSavedPicturesWithTheirPixelsAndPalette) {
  struct Case {
    int16_t width, height;
    bool encode_first;
  };
  for (const Case c : {Case{19, 17, false}, Case{20, 14, true}, Case{320, 200, false}}) {
    const Bytes pixels = sample_pixels(static_cast<size_t>(c.width) * c.height, 1);
    sprites record = make_record(c.width, c.height, pixels);
    if (c.encode_first) Incode_Data(&record);  // runs across rows: written again for the file
    Save_Pcx("ours.pcx", &record);
    ASSERT_TRUE(python(kPillowRead, "ours.pcx")) << contents("tool.log");
    EXPECT_EQ(contents("read.txt"), "PCX P " + std::to_string(c.width) + " " + std::to_string(c.height));
    EXPECT_EQ(contents("read.bin"), text(pixels)) << c.width;
    std::string widened(768, '\0');
    for (size_t i = 0; i < 768; ++i) widened[i] = static_cast<char>(pattern(1)[i] * 4);
    EXPECT_EQ(contents("read.pal"), widened);
    Free(&record);
  }
}

TEST_F(Interop, ImageMagickReadsSavedPicturesWithTheirPixelsAndPalette) {
  for (const int16_t width : {21, 64}) {
    const Bytes pixels = sample_pixels(static_cast<size_t>(width) * 13, 2);
    sprites record = make_record(width, 13, pixels);
    Save_Pcx("ours.pcx", &record);
    ASSERT_TRUE(run(std::string(kConvert) + " ours.pcx -depth 8 rgb:read.rgb")) << contents("tool.log");
    std::string want;
    const Colours main = pattern(1);
    for (const uint8_t index : pixels)
      for (int c = 0; c < 3; ++c) want += static_cast<char>(main[3 * index + c] * 4);
    EXPECT_EQ(contents("read.rgb"), want) << width;
    Free(&record);
  }
}

TEST_F(Interop, PicturesPillowWritesLoadWithTheirPixelsAndPalette) {
  struct Case {
    const char* what;
    int16_t width, height;
  };
  // Pillow pads odd widths to even scan lines; the noise of 320 x 200 takes a
  // stream of more than 64 KB.
  for (const Case c : {Case{"odd width", 7, 5}, Case{"odd width, every index", 31, 9}, Case{"even width", 16, 16},
                       Case{"noise", 320, 200}}) {
    Bytes pixels = sample_pixels(static_cast<size_t>(c.width) * c.height, 3);
    if (c.width == 320) {
      std::mt19937 random(4);
      for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
    }
    write_file("pixels.bin", text(pixels));
    write_file("palette.bin", eight_bit_palette());
    ASSERT_TRUE(python(kPillowWrite, std::to_string(c.width) + " " + std::to_string(c.height) + " theirs.pcx"))
        << contents("tool.log");
    sprites record;
    ASSERT_EQ(Load_Pcx("theirs.pcx", &record), kLoaded) << c.what;
    EXPECT_EQ(record.x, c.width) << c.what;
    EXPECT_EQ(record.y, c.height) << c.what;
    EXPECT_EQ(pixels_of(record), pixels) << c.what;
    Colours want{};
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<uint8_t>(eight_bit_palette()[i]) >> 2;
    EXPECT_EQ(read_colours(Img_Pal.ptr()), want) << c.what;
    Free(&record);
  }
}

TEST_F(Interop, PicturesImageMagickWritesLoadWithTheirPixelsAndPalette) {
  // A picture of 200 colours that ImageMagick writes with a palette of its
  // own ordering: each pixel's index must name the pixel's colour.
  constexpr int kWidth = 23, kHeight = 11;
  std::mt19937 random(5);
  std::vector<std::array<uint8_t, 3>> colours(200);
  for (auto& colour : colours)
    for (uint8_t& c : colour) c = static_cast<uint8_t>(random());
  std::string rgb;
  for (int i = 0; i < kWidth * kHeight; ++i)
    for (const uint8_t c : colours[(i * 7 + i / 40) % colours.size()]) rgb += static_cast<char>(c);
  write_file("in.ppm", "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n" + rgb);
  ASSERT_TRUE(run(std::string(kConvert) + " in.ppm -type Palette theirs.pcx")) << contents("tool.log");
  sprites record;
  ASSERT_EQ(Load_Pcx("theirs.pcx", &record), kLoaded);
  ASSERT_EQ(record.x, kWidth);
  ASSERT_EQ(record.y, kHeight);
  const Bytes pixels = pixels_of(record);
  const Colours img = read_colours(Img_Pal.ptr());
  std::string shown;
  for (const uint8_t index : pixels)
    for (int c = 0; c < 3; ++c) shown += static_cast<char>(img[3 * index + c]);
  std::string want = rgb;
  for (char& c : want) c = static_cast<char>(static_cast<uint8_t>(c) >> 2);
  EXPECT_EQ(shown, want);
  Free(&record);

  // Its true-colour PCX has three planes a line and no palette; the header's
  // planes are not looked at, so it loads as one plane (its last 769 bytes
  // taken for marker and palette): the first rows are the red, green and
  // blue lines of the picture's first row.
  constexpr int kTrueWidth = 64, kTrueHeight = 40;
  std::string true_rgb;
  for (int i = 0; i < 3 * kTrueWidth * kTrueHeight; ++i) true_rgb += static_cast<char>(random());
  write_file("true.ppm", "P6\n" + std::to_string(kTrueWidth) + " " + std::to_string(kTrueHeight) + "\n255\n" + true_rgb);
  ASSERT_TRUE(run(std::string(kConvert) + " true.ppm -type TrueColor rgb.pcx")) << contents("tool.log");
  ASSERT_EQ(Load_Pcx("rgb.pcx", &record), kLoaded);
  ASSERT_EQ(record.x, kTrueWidth);
  ASSERT_EQ(record.y, kTrueHeight);
  const Bytes planes = pixels_of(record);
  for (int plane = 0; plane < 3; ++plane)
    for (int i = 0; i < kTrueWidth; ++i)
      ASSERT_EQ(planes[plane * kTrueWidth + i], static_cast<uint8_t>(true_rgb[3 * i + plane])) << plane << " " << i;
  Free(&record);
}

}  // namespace
}  // namespace imagefile_test
