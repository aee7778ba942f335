#pragma once
// Shared helpers of the image-file tests: the sprite tests' machine, records
// and file directory, plus file bytes made by hand, palettes as host bytes,
// and the state a failed load must leave alone.

#include <array>
#include <string>

#include "imagefile/imagefile.h"
#include "palette/palette.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace imagefile_test {

using sprite_test::Bytes;
using sprite_test::image_of;
using sprite_test::make_record;
using Colours = std::array<uint8_t, vga::kPaletteBytes>;

inline std::string word(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::string text(const Colours& colours) { return std::string(colours.begin(), colours.end()); }

// Distinct 6-bit colours for each seed.
inline Colours pattern(int seed) {
  Colours out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((i * 7 + seed * 13 + i / 3) % 64);
  return out;
}

inline Colours read_colours(pc::FarPtr<uint8_t> buffer) {
  Colours out{};
  pc::far_copy_out(out.data(), buffer, out.size());
  return out;
}

inline void write_colours(pc::FarPtr<uint8_t> buffer, const Colours& colours) {
  pc::far_copy_in(buffer, colours.data(), colours.size());
}

inline Colours dac_colours() {
  Colours out{};
  for (int i = 0; i < 256; ++i) pc::machine().vga().dac_entry(static_cast<uint8_t>(i), &out[3 * i]);
  return out;
}

// The raw pixels of a record, decoded when it is encoded.
inline Bytes pixels_of(const sprites& record) {
  sprites copy = make_record(record.x, record.y, image_of(record), record.size);
  Decode_Data(&copy);
  Bytes out = image_of(copy);
  Free(&copy);
  return out;
}

// A PCX file: the header of the usual fields, the stream, the marker, palette.
struct PcxFile {
  uint16_t xmax = 0, ymax = 0, bytes_per_line = 1;
  uint16_t xmin = 0, ymin = 0;
  uint8_t manufacturer = 10, version = 5, encoding = 1, bits = 8, planes = 1;
  std::string stream;
  std::string palette = std::string(768, '\0');
  std::string header() const {
    std::string h(128, '\0');
    h[0] = static_cast<char>(manufacturer);
    h[1] = static_cast<char>(version);
    h[2] = static_cast<char>(encoding);
    h[3] = static_cast<char>(bits);
    h.replace(4, 8, word(xmin) + word(ymin) + word(xmax) + word(ymax));
    h[65] = static_cast<char>(planes);
    h.replace(66, 2, word(bytes_per_line));
    return h;
  }
  std::string bytes() const { return header() + stream + '\x0C' + palette; }
};

// What a load that fails must leave as it was.
struct Untouched {
  sprites record;
  Colours img, main, dac;
  std::array<uint8_t, kPcxHeaderBytes> header{};
};

class ImageFileTest : public sprite_test::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    PALETTE_SET = 1;
    write_colours(Main_Pal.ptr(), pattern(1));
    write_colours(Img_Pal.ptr(), pattern(2));
    Set_BPal(Main_Pal.ptr());
  }
  void TearDown() override {
    PALETTE_SET = 1;
    SpriteTest::TearDown();
  }

  // A record holding one byte, to tell whether a load touched it.
  static Untouched before() {
    Untouched u;
    u.record = make_record(1, 1, {0x42});
    u.img = read_colours(Img_Pal.ptr());
    u.main = read_colours(Main_Pal.ptr());
    u.dac = dac_colours();
    std::copy(std::begin(pcx_header), std::end(pcx_header), u.header.begin());
    return u;
  }
  static void expect_unchanged(const Untouched& u, const sprites& record, const std::string& what) {
    EXPECT_EQ(record.size, u.record.size) << what;
    EXPECT_EQ(record.x, u.record.x) << what;
    EXPECT_EQ(record.y, u.record.y) << what;
    EXPECT_TRUE(record.image == u.record.image) << what;
    EXPECT_EQ(read_colours(Img_Pal.ptr()), u.img) << what;
    EXPECT_EQ(read_colours(Main_Pal.ptr()), u.main) << what;
    EXPECT_EQ(dac_colours(), u.dac) << what;
    EXPECT_TRUE(std::equal(u.header.begin(), u.header.end(), std::begin(pcx_header))) << what;
  }
  using SpriteTest::contents;
  using SpriteTest::write_file;
};

}  // namespace imagefile_test
