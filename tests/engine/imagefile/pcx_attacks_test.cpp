// The shapes of PCX file that broke other readers (SDL_image, ImageMagick,
// GIMP, Pillow): header sizes whose product overflows, bytes per line smaller
// or larger than the width, runs that cross the end of a line or of the data,
// planes and bits that other readers trust, palettes cut short. Each either
// loads as the format is read here (only Xmax and Ymax are looked at in the
// header; the last 768 bytes are the palette) or gives its status with the
// record and the palettes as they were. Either way nothing in the PC's memory
// changes but the new image block and the palettes a load fills (the build
// under AddressSanitizer watches the host's buffers).
#include "tests/engine/imagefile/imagefile_fixture.h"
#include "platform/machine/machine.h"

namespace imagefile_test {
namespace {

using namespace std::string_literals;

class PcxAttack : public ImageFileTest {
 protected:
  struct Outcome {
    int8_t status = 0;
    sprites record;
    Bytes pixels;  // decoded, when it loaded
  };

  // Loads the file into a record that holds a byte already, and checks that
  // the PC's memory changed only inside the new image and the palettes.
  Outcome load(const std::string& bytes, const std::string& what) {
    write_file("attack.pcx", bytes);
    Untouched u = before();
    pc::AddressSpace& memory = pc::machine().memory();
    const Bytes ram_before(memory.raw(), memory.raw() + pc::AddressSpace::kSize);
    Outcome out;
    out.record = u.record;
    out.status = Load_Pcx("attack.pcx", &out.record);
    if (out.status != kLoaded) {
      expect_unchanged(u, out.record, what);
      EXPECT_TRUE(std::equal(ram_before.begin(), ram_before.end(), memory.raw())) << what;
      Free(&out.record);
      return out;
    }
    const auto inside = [](uint32_t at, pc::FarPtr<uint8_t> block, uint32_t bytes) {
      return block && at >= block.addr().linear() && at < block.addr().linear() + bytes;
    };
    for (uint32_t at = 0; at < pc::AddressSpace::kSize; ++at) {
      if (ram_before[at] == memory.raw()[at]) continue;
      const bool expected = inside(at, out.record.image, out.record.size - 4u) || inside(at, Img_Pal.ptr(), 768) ||
                            inside(at, Main_Pal.ptr(), 768) || (at >= 0x400 && at < 0x500);  // the tick count
      EXPECT_TRUE(expected) << what << ": the load wrote to " << std::hex << at;
      if (!expected) break;
    }
    EXPECT_TRUE(imagefile::record_pixels(out.record, out.pixels)) << what;
    Free(&u.record);
    return out;
  }

  void expect_refused(const std::string& bytes, const std::string& what) {
    EXPECT_EQ(load(bytes, what).status, kUnusableImage) << what;
    EXPECT_EQ(pc::far_core_left(), heap_at_start_) << what;
  }
  void expect_loaded(const std::string& bytes, int16_t x, int16_t y, const Bytes& pixels, const std::string& what) {
    Outcome out = load(bytes, what);
    ASSERT_EQ(out.status, kLoaded) << what;
    EXPECT_EQ(out.record.x, x) << what;
    EXPECT_EQ(out.record.y, y) << what;
    EXPECT_EQ(out.pixels, pixels) << what;
    // A record holds its pixels raw, or a stream shorter than them.
    EXPECT_LE(out.record.size - 4u, pixels.size()) << what;
    Free(&out.record);
    EXPECT_EQ(pc::far_core_left(), heap_at_start_) << what;
  }
};

PcxFile picture(uint16_t width, uint16_t height, std::string stream) {
  PcxFile f;
  f.xmax = static_cast<uint16_t>(width - 1);
  f.ymax = static_cast<uint16_t>(height - 1);
  f.bytes_per_line = width;
  f.stream = std::move(stream);
  return f;
}

// n pixels of one colour as runs of 63 and a last shorter one.
std::string runs_of(size_t n, uint8_t colour) {
  std::string out;
  for (; n > 0; n -= std::min<size_t>(n, 63)) out += static_cast<char>(0xC0 | std::min<size_t>(n, 63)) + std::string(1, static_cast<char>(colour));
  return out;
}

TEST_F(PcxAttack, HeaderSizesWhoseProductOverflows) {
  // 65536 x 65536 wraps a 32-bit product to 0; 256 x 257 wraps a 16-bit one to 256.
  PcxFile both_widest = picture(1, 1, "\x05");
  both_widest.xmax = both_widest.ymax = 0xFFFF;
  expect_refused(both_widest.bytes(), "Xmax and Ymax 65535");
  PcxFile wraps_16 = picture(256, 257, runs_of(256 * 257, 7));
  expect_refused(wraps_16.bytes(), "256 x 257 pixels, 256 as a 16-bit product");
  // Just over what a record's 16-bit size holds, and just within it.
  expect_refused(picture(2, 32766, runs_of(65532, 7)).bytes(), "2 x 32766: 65532 pixels");
  expect_loaded(picture(2, 32765, runs_of(65530, 7)).bytes(), 2, 32765, Bytes(65530, 7), "2 x 32765: 65530 pixels");
  // A width that is negative as a signed 16-bit number.
  PcxFile negative = picture(2, 2, "\xC4\x05");
  negative.xmax = 0x8000;
  expect_refused(negative.bytes(), "Xmax 8000h: width 32769");
  // Bytes per line times height near 2^31: the lines are read as lines of the width.
  PcxFile tall = picture(2, 30000, runs_of(60000, 9));
  tall.bytes_per_line = 0xFFFF;
  expect_loaded(tall.bytes(), 2, 30000, Bytes(60000, 9), "bytes per line 65535, 30000 lines");
  // Xmin past Xmax (width = Xmax - Xmin + 1 < 0 elsewhere): Xmin and Ymin are not read.
  PcxFile reversed = picture(2, 2, "\x01\x02\x03\x04");
  reversed.xmin = 300;
  reversed.ymin = 0xFFFF;
  expect_loaded(reversed.bytes(), 2, 2, {1, 2, 3, 4}, "Xmin 300 and Ymin 65535 past Xmax and Ymax");
}

TEST_F(PcxAttack, BytesPerLineSmallerThanTheWidth) {
  // Readers that allocate bytes per line and copy width bytes a line overrun;
  // here the lines are the width's.
  for (const uint16_t bytes_per_line : {0, 1, 2}) {
    PcxFile f = picture(3, 2, "\x01\x02\x03\x04\x05\x06");
    f.bytes_per_line = bytes_per_line;
    expect_loaded(f.bytes(), 3, 2, {1, 2, 3, 4, 5, 6}, "bytes per line " + std::to_string(bytes_per_line));
  }
}

TEST_F(PcxAttack, BytesPerLineLargerThanTheWidth) {
  // Padded lines the stream holds lose their padding.
  PcxFile padded = picture(3, 2, "\x01\x02\x03\x63\x04\x05\x06\x64");
  padded.bytes_per_line = 4;
  expect_loaded(padded.bytes(), 3, 2, {1, 2, 3, 4, 5, 6}, "lines of 4 bytes for 3 pixels");
  // A run that fills a line's pixels and its padding.
  PcxFile run_into_padding = picture(3, 2, "\xC5\x07\x01\x02\x03");
  run_into_padding.bytes_per_line = 4;
  expect_loaded(run_into_padding.bytes(), 3, 2, {7, 7, 7, 7, 1, 2}, "a run through the padding");
  // Padding the stream does not hold: the lines are the width's.
  PcxFile not_held = picture(3, 2, "\x01\x02\x03\x04\x05\x06");
  not_held.bytes_per_line = 200;
  expect_loaded(not_held.bytes(), 3, 2, {1, 2, 3, 4, 5, 6}, "bytes per line 200 the stream does not hold");
  // Lines padded beyond any buffer the loader would decode them into.
  PcxFile huge = picture(2, 8, runs_of(16, 3));
  huge.bytes_per_line = 0xFFFF;
  expect_loaded(huge.bytes(), 2, 8, Bytes(16, 3), "bytes per line 65535");
}

TEST_F(PcxAttack, RunsThatCrossTheEndOfALine) {
  // The stream is one sequence: a run continues on the next line.
  expect_loaded(picture(3, 2, "\xC5\x07\x08").bytes(), 3, 2, {7, 7, 7, 7, 7, 8}, "a run of 5 over lines of 3");
  expect_loaded(picture(2, 3, "\xC6\x09").bytes(), 2, 3, Bytes(6, 9), "one run over three lines");
}

TEST_F(PcxAttack, RunsThatCrossTheEndOfTheData) {
  // A run longer than the pixels left is cut at the last pixel.
  expect_loaded(picture(4, 4, "\xCF\x05\xFF\x09").bytes(), 4, 4,
                [] {
                  Bytes p(16, 5);
                  p[15] = 9;
                  return p;
                }(),
                "a run of 63 for the last pixel");
  expect_loaded(picture(2, 2, "\x01\x02\x03\xFF\x04\xFF\x05").bytes(), 2, 2, {1, 2, 3, 4},
                "runs past the end of a stream longer than the pixels");
  // A run header as the last byte of the data: its colour would be the marker.
  expect_refused(picture(2, 2, "\x01\x02\x03\xC1").bytes(), "a run header whose colour is the palette marker");
  expect_refused(picture(2, 2, "\x01\x02\xC1").bytes(), "a run header as the last byte, pixels missing");
  // Runs of count 0 take their colour byte and give no pixel.
  expect_loaded(picture(2, 2, "\xC0\x01\xC0\xC0\x05\x06\x07\x08").bytes(), 2, 2, {5, 6, 7, 8}, "runs of count 0");
  expect_refused(picture(2, 2, std::string(200, '\xC0')).bytes(), "only runs of count 0");
  // Data that ends before the last pixel.
  expect_refused(picture(8, 8, runs_of(63, 1)).bytes(), "63 of 64 pixels");
}

TEST_F(PcxAttack, PlanesAndBitsOtherReadersTrust) {
  // Read as one 8-bit plane whatever the header says: width x height bytes.
  struct Case {
    const char* what;
    uint8_t planes, bits;
    uint16_t bytes_per_line;
  };
  const Case cases[] = {
      {"three planes of 8 bits (24-bit colour)", 3, 8, 2},
      {"four planes of 1 bit (16 colours)", 4, 1, 1},
      {"255 planes", 0xFF, 8, 2},
      {"no planes and no bits", 0, 0, 2},
      {"255 planes of 65535 bytes a line", 0xFF, 0xFF, 0xFFFF},
      {"24 bits per pixel", 1, 24, 6},
  };
  for (const Case& c : cases) {
    PcxFile f = picture(2, 2, "\x01\x02\x03\x04");
    f.planes = c.planes;
    f.bits = c.bits;
    f.bytes_per_line = c.bytes_per_line;
    f.encoding = c.planes == 0 ? 0 : 1;
    expect_loaded(f.bytes(), 2, 2, {1, 2, 3, 4}, c.what);
  }
}

TEST_F(PcxAttack, PalettesCutShort) {
  // The palette is the last 768 bytes and the data what lies before the byte
  // before them: a file cut in its palette has less data than it seems.
  const std::string cut = "\x0C"s + std::string(100, '\x3F');
  expect_refused(picture(2, 2, "\xC4\x05").header() + "\xC4\x05" + cut, "a palette of 100 bytes: shorter than 897");
  std::string literals(900, '\x11');
  expect_refused(picture(30, 30, "").header() + literals + cut, "a palette of 100 bytes after 900 pixels");
  expect_refused(picture(2, 2, "\xC4\x05").bytes().substr(0, 128 + 2 + 1 + 767), "one palette byte missing");
  // A cut whose data still holds every pixel loads, with the file's last 768
  // bytes for a palette.
  std::string runs;
  for (int i = 0; i < 400; ++i) runs += "\xE4\x05";
  const std::string file = picture(10, 10, "").header() + runs + cut;
  expect_loaded(file, 10, 10, Bytes(100, 5), "a palette of 100 bytes after a long stream");
  const Colours img = read_colours(Img_Pal.ptr());
  for (size_t i = 0; i < 768; ++i)
    ASSERT_EQ(img[i], static_cast<uint8_t>(file[file.size() - 768 + i]) >> 2) << "entry " << i / 3;
  // The marker is not looked at.
  PcxFile no_marker = picture(2, 2, "\xC4\x05");
  std::string bytes = no_marker.bytes();
  bytes[128 + 2] = '\x00';
  expect_loaded(bytes, 2, 2, Bytes(4, 5), "no palette marker");
}

}  // namespace
}  // namespace imagefile_test
