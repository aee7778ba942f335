// The drawing operations on records: where the zoom variants put the image,
// the encoded draws through DECODE, the grabs, and the records that the raw
// draws must refuse.
#include "platform/chips/port_bus.h"
#include "platform/machine/devices.h"
#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

constexpr uint8_t kInk = 0x33;

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Box&, const Box&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << b.width << "x" << b.height << " at " << b.left << "," << b.top;
  }
};

// The smallest box around every pixel of page 0 that is not 0.
Box drawn_box() {
  int left = 320, top = 200, right = -1, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (pixel(x, y) != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

Bytes page() {
  Bytes out(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) out[y * 320 + x] = pixel(x, y);
  return out;
}

void paint_pattern() {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc::machine().vga().set_plane_byte(x & 3, static_cast<uint16_t>(y * 80 + (x >> 2)),
                                         static_cast<uint8_t>((x * 7 + y * 3) % 251 + 1));
}

void clear_page() { CBar(0, 0, 319, 199, 0); }

// Runs of several lengths, some colour 0, and colours above 0xBF.
Bytes art(int width, int height) {
  Bytes pixels(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>(((x / 6) ^ (y / 4)) * 37 % 256);
  return pixels;
}

class Drawing : public SpriteTest {};

TEST_F(Drawing, ZoomVariantsPlaceTheImageByTheirAnchor) {
  sprites wide = make_record(64, 32, Bytes(64 * 32, kInk));
  sprites square = make_record(16, 16, Bytes(16 * 16, kInk));
  using Put = void (*)(int16_t, int16_t, const sprites*, int16_t, int16_t, uint8_t);
  struct Case {
    const char* name;
    Put put;
    const sprites* record;
    int16_t zoom;
    Box box;
  };
  const std::vector<Case> cases = {
      {"ZCPut 32", ZCPut_Spr, &wide, 32, {100, 100, 64, 32}},
      {"CZPut 32", CZPut_Spr, &wide, 32, {100, 100, 64, 32}},
      {"CZPut 16", CZPut_Spr, &wide, 16, {116, 108, 32, 16}},
      {"DZPut 16", DZPut_Spr, &wide, 16, {116, 116, 32, 16}},
      {"CZPut 64", CZPut_Spr, &wide, 64, {68, 84, 128, 64}},
      {"DZPut 64", DZPut_Spr, &wide, 64, {68, 68, 128, 64}},  // bottom row stays on row 131
      // Factors above the sprite's size keep the centre too.
      {"CZPut 16x16 at 64", CZPut_Spr, &square, 64, {92, 92, 32, 32}},
      {"DZPut 16x16 at 64", DZPut_Spr, &square, 64, {92, 84, 32, 32}},
      {"CZPut 16x16 at 100", CZPut_Spr, &square, 100, {83, 83, 50, 50}},
  };
  for (const Case& c : cases) {
    clear_page();
    c.put(100, 100, c.record, c.zoom, c.zoom, 0);
    EXPECT_EQ(drawn_box(), c.box) << c.name;
  }
  Free(&wide);
  Free(&square);
}

TEST_F(Drawing, ZoomedPutDrawsAtTheSizeAskedAndNothingBelowOne) {
  sprites record = make_record(5, 3, Bytes(15, kInk));
  ZPut_Spr(20, 30, &record, 11, 7, 0);
  EXPECT_EQ(drawn_box(), (Box{20, 30, 11, 7}));
  clear_page();
  for (const auto& [w, h] : std::vector<std::pair<int16_t, int16_t>>{{0, 5}, {5, 0}, {-3, 5}, {5, -32768}})
    ZPut_Spr(20, 30, &record, w, h, 0);
  EXPECT_EQ(drawn_box(), Box{});
  Free(&record);
}

TEST_F(Drawing, EncodedDrawsMatchTheDecodedRecordAndLeaveItAndTheBufferAsTheyWere) {
  const Bytes pixels = art(40, 30);
  sprites raw = make_record(40, 30, pixels);
  sprites encoded = make_record(40, 30, pixels);
  Incode_Data(&encoded);
  ASSERT_EQ(Get_Rle(&encoded), 1);
  const Bytes stream = image_of(encoded);
  _XL = 110, _YL = 60, _XR = 300, _YR = 190;  // some of each draw is clipped
  for (const uint8_t units : {0, 1, 5}) {
    if (units) {
      ASSERT_EQ(Decode_Init(units), 1);
    }
    for (const uint8_t mode : {0, 3, 5}) {
      clear_page();
      CPut_Spr(100, 50, &raw, mode);
      const Bytes want = page();
      clear_page();
      RPut_Spr(100, 50, &encoded, mode);
      EXPECT_EQ(page(), want) << "mode " << int{mode} << ", buffer of " << int{units};
      clear_page();
      RPut_Spr(100, 50, &raw, mode);
      EXPECT_EQ(page(), want) << "a raw record, mode " << int{mode};
    }
    clear_page();
    ZCPut_Spr(95, 55, &raw, 75, 40, 1);
    const Bytes zoomed = page();
    clear_page();
    RZPut_Spr(95, 55, &encoded, 75, 40, 1);
    EXPECT_EQ(page(), zoomed);
    EXPECT_EQ(INCODE_SIZE, units);
    EXPECT_EQ(DECODE.is_null(), units == 0);
    EXPECT_EQ(image_of(encoded), stream);
    EXPECT_EQ(Get_Rle(&encoded), 1);
  }
  Decode_End();
  Free(&raw);
  Free(&encoded);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// A record whose image lies in DECODE itself: decoding into the buffer would
// overwrite its stream, and enlarging the buffer would release it. A raw one
// is drawn where it lies; an encoded one draws nothing, whether the buffer
// holds its pixels or not; the record and the buffer stay as they were.
TEST_F(Drawing, EncodedDrawOfARecordWhoseImageIsTheWorkBuffer) {
  const Bytes pixels = art(20, 10);
  sprites encoded = make_record(20, 10, pixels);
  Incode_Data(&encoded);
  ASSERT_EQ(Get_Rle(&encoded), 1);
  sprites raw = make_record(20, 10, pixels);
  clear_page();
  CPut_Spr(10, 10, &raw, 0);
  const Bytes want = page();
  clear_page();
  const Bytes nothing = page();
  struct Case {
    const char* what;
    const sprites& record;
    int16_t height;
    const Bytes& shown;
  };
  const Case cases[] = {
      {"raw", raw, 10, want},
      {"encoded, the buffer large enough", encoded, 10, nothing},
      {"encoded, the buffer too small", encoded, 200, nothing},  // 4000 pixels for 1000 bytes
  };
  for (const Case& c : cases) {
    const Bytes held = image_of(c.record);
    ASSERT_EQ(Decode_Init(1), 1);
    const pc::FarPtr<uint8_t> buffer = DECODE;
    pc::far_copy_in(DECODE, held.data(), held.size());
    sprites in_buffer = c.record;
    in_buffer.y = c.height;
    in_buffer.image = DECODE;
    clear_page();
    RPut_Spr(10, 10, &in_buffer, 0);
    EXPECT_EQ(page(), c.shown) << c.what;
    clear_page();
    RZPut_Spr(10, 10, &in_buffer, 32, 32, 0);
    EXPECT_EQ(page(), c.shown) << c.what;
    EXPECT_EQ(image_of(in_buffer), held) << c.what;
    EXPECT_EQ(DECODE, buffer) << c.what;
    EXPECT_EQ(INCODE_SIZE, 1) << c.what;
    EXPECT_TRUE(heap_holds(in_buffer)) << c.what;
    Decode_End();
  }
  Free(&raw);
  Free(&encoded);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Drawing, EncodedDrawsRefuseStreamsTooShortAndImagesTooLargeForTheBuffer) {
  const Bytes pixels = art(40, 30);
  sprites cut = make_record(40, 30, pixels);
  Incode_Data(&cut);
  cut.size = static_cast<uint16_t>(cut.size - 6);  // the stream ends before 1200 pixels
  // 330 x 200 pixels as a short stream of runs: more pixels than DECODE can
  // ever hold.
  Bytes runs;
  for (int row = 0; row < 200; ++row)
    for (int run = 0; run < 5; ++run) runs.insert(runs.end(), {0xFF, 0x21, 0xC3, 0x21});  // 63 + 3
  sprites huge = make_record(330, 200, runs);
  ASSERT_EQ(Decode_Init(2), 1);
  const pc::FarPtr<uint8_t> buffer = DECODE;
  pc::PortTrace trace(pc::ports());
  RPut_Spr(10, 10, &cut, 0);
  RZPut_Spr(10, 10, &cut, 32, 32, 0);
  RPut_Spr(0, 0, &huge, 0);
  RZPut_Spr(0, 0, &huge, 16, 16, 0);
  EXPECT_TRUE(trace.writes().empty());
  EXPECT_EQ(drawn_box(), Box{});
  EXPECT_EQ(DECODE, buffer);
  EXPECT_EQ(INCODE_SIZE, 2);
  Decode_End();
  Free(&cut);
  Free(&huge);
}

// The draws that need raw pixels, given records that hold none.
TEST_F(Drawing, RawDrawsOfEncodedEmptyOrClearedRecordsDrawNothing) {
  sprites encoded = make_record(40, 30, art(40, 30));
  Incode_Data(&encoded);
  sprites stale = make_record(8, 8, Bytes(64, kInk));
  stale.size = 4;  // an empty entry loaded over a record that had data
  sprites cleared;
  sprites negative = make_record(-8, -8, Bytes(64, kInk));
  sprites too_few = make_record(8, 8, Bytes(60, kInk));
  pc::PortTrace trace(pc::ports());
  for (const sprites* r : {&encoded, &stale, &cleared, &negative, &too_few}) {
    Put_Spr(50, 50, r, 0);
    CPut_Spr(50, 50, r, 0);
    Rot_Spr(50, 50, r, 400);
    ZPut_Spr(50, 50, r, 20, 20, 0);
    ZCPut_Spr(50, 50, r, 40, 40, 0);
    CZPut_Spr(50, 50, r, 40, 40, 0);
    DZPut_Spr(50, 50, r, 40, 40, 0);
  }
  RPut_Spr(50, 50, &cleared, 0);
  RPut_Spr(50, 50, &negative, 0);
  EXPECT_TRUE(trace.writes().empty());
  EXPECT_EQ(drawn_box(), Box{});
  for (sprites* r : {&encoded, &stale, &negative, &too_few}) Free(r);
}

TEST_F(Drawing, GrabThenOpaquePutLeavesTheScreenAsItWas) {
  paint_pattern();
  const Bytes before = page();
  sprites record = make_record(2, 2, {1, 2, 3, 4});  // replaced by the grab
  Get_Spr(13, 7, &record, 21, 11);
  ASSERT_TRUE(record.image);
  EXPECT_EQ(record.x, 21);
  EXPECT_EQ(record.y, 11);
  EXPECT_EQ(record.size, 21 * 11 + 4);
  const Bytes grabbed = image_of(record);
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 21; ++c) ASSERT_EQ(grabbed[r * 21 + c], before[(7 + r) * 320 + 13 + c]) << c << "," << r;
  CBar(10, 5, 40, 20, 0);
  COPY_MODE = 1;
  Put_Spr(13, 7, &record, 0);
  Bytes want = before;
  for (int y = 5; y <= 20; ++y)
    for (int x = 10; x <= 40; ++x)
      if (x < 13 || x > 33 || y < 7 || y > 17) want[y * 320 + x] = 0;
  EXPECT_EQ(page(), want);
  Free(&record);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Drawing, EncodedGrabOfOneColourIsFiveRuns) {
  CBar(0, 0, 319, 199, 0x2A);
  sprites record;
  RGet_Spr(40, 40, &record, 16, 16);
  EXPECT_EQ(record.size, 14);  // 63, 63, 63, 63 and 4 pixels, two bytes each
  EXPECT_EQ(Get_Rle(&record), 1);
  clear_page();
  RPut_Spr(40, 40, &record, 0);
  EXPECT_EQ(drawn_box(), (Box{40, 40, 16, 16}));
  EXPECT_EQ(pixel(55, 55), 0x2A);
  Free(&record);
}

// Sizes that no record can hold: the record keeps the size asked for, holds
// no image, and the screen is not read.
TEST_F(Drawing, GrabsTooLargeOrNegativeLeaveANullImage) {
  const uint32_t heap = pc::far_core_left();
  pc::PortTrace trace(pc::ports());
  struct Case {
    int16_t width, height;
  };
  for (const Case c : {Case{300, 300}, Case{256, 256}, Case{-5, 10}, Case{10, -5}, Case{0, 10}}) {
    sprites record = make_record(2, 2, {1, 2, 3, 4});
    Get_Spr(0, 0, &record, c.width, c.height);
    EXPECT_TRUE(record.image.is_null()) << c.width << "x" << c.height;
    EXPECT_EQ(record.x, c.width);
    EXPECT_EQ(record.y, c.height);
    EXPECT_EQ(pc::far_core_left(), heap) << "the old image is released";
  }
  EXPECT_TRUE(trace.writes().empty());
}

}  // namespace
}  // namespace sprite_test
