// The run-length codec, its work buffer, the range conversions, the skip/copy
// decoder and the page query.
#include <random>

#include "tests/engine/sprite/sprite_fixture.h"

namespace sprite_test {
namespace {

struct EncodeCase {
  const char* what;
  int16_t width, height;
  Bytes pixels;
  Bytes flat;        // Incode_Spr / Incode_Data; empty: stays raw
  Bytes row_bounded; // Incode_Pcx; empty: stays raw
};

Bytes repeated(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const EncodeCase kEncodeCases[] = {
    {"a single high colour takes a header, so nothing is saved", 4, 1, {0x05, 0x05, 0x05, 0xC5}, {}, {}},
    {"five equal bytes", 5, 1, repeated(5, 0x07), {0xC5, 0x07}, {0xC5, 0x07}},
    {"100 equal bytes are runs of 63 and 37", 100, 1, repeated(100, 0x2A), {0xFF, 0x2A, 0xE5, 0x2A},
     {0xFF, 0x2A, 0xE5, 0x2A}},
    {"runs cross row ends only when flat", 4, 2, repeated(8, 0x11), {0xC8, 0x11}, {0xC4, 0x11, 0xC4, 0x11}},
    {"alternating high colours would grow", 2, 2, {0x05, 0xC5, 0x05, 0xC5}, {}, {}},
    {"a run that fills the rest of a row ends at the row end", 3, 2, {0x01, 0x09, 0x09, 0x09, 0x09, 0x09},
     {0x01, 0xC5, 0x09}, {0x01, 0xC2, 0x09, 0xC3, 0x09}},
};

class Codec : public SpriteTest {};

TEST_F(Codec, EncodersFollowTheRunRulesAndKeepOnlyShorterStreams) {
  for (const EncodeCase& c : kEncodeCases) {
    for (const bool row_bounded : {false, true}) {
      sprites record = make_record(c.width, c.height, c.pixels);
      if (row_bounded) Incode_Pcx(&record);
      else Incode_Spr(0, 0, &record, 10);
      const Bytes& want = row_bounded ? c.row_bounded : c.flat;
      EXPECT_EQ(image_of(record), want.empty() ? c.pixels : want) << c.what << (row_bounded ? " (rows)" : " (flat)");
      EXPECT_EQ(Get_Rle(&record), want.empty() ? 0 : 1) << c.what;
      // And back: the same pixels, raw.
      Decode_Spr(0, 0, &record, 10);
      EXPECT_EQ(image_of(record), c.pixels) << c.what;
      EXPECT_EQ(record.size, c.pixels.size() + 4) << c.what;
      Free(&record);
    }
  }
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Codec, IncodeDataUsesTheFlatVariantAndDecodeDataUndoesIt) {
  sprites record = make_record(4, 2, repeated(8, 0x11));
  Incode_Data(&record);
  EXPECT_EQ(image_of(record), (Bytes{0xC8, 0x11}));
  EXPECT_EQ(record.size, 6);
  const Bytes before = image_of(record);
  Incode_Data(&record);  // encoded already: nothing changes
  EXPECT_EQ(image_of(record), before);
  Decode_Data(&record);
  EXPECT_EQ(image_of(record), repeated(8, 0x11));
  const pc::FarPtr<uint8_t> raw_block = record.image;
  Decode_Data(&record);  // raw already: not even the block changes
  EXPECT_EQ(record.image, raw_block);
  Free(&record);
}

TEST_F(Codec, HeaderWithCountZeroConsumesItsColourAndRunsAreCutAtThePixelCount) {
  // C0 55: nothing; C7 07 gives seven pixels where only five remain.
  sprites record = make_record(3, 2, {0x01, 0xC0, 0x55, 0xC7, 0x07}, 9);
  Decode_Spr(0, 0, &record, 1);
  EXPECT_EQ(image_of(record), (Bytes{0x01, 0x07, 0x07, 0x07, 0x07, 0x07}));
  Free(&record);
}

TEST_F(Codec, StreamEndingBeforeItsPixelsLeavesTheRecordAsItWas) {
  for (const Bytes& stream : {Bytes{0xC3, 0x07}, Bytes{0x01, 0xC5}}) {  // 3 of 4 pixels; a header without colour
    sprites record = make_record(2, 2, stream, static_cast<uint16_t>(stream.size() + 4));
    const pc::FarPtr<uint8_t> block = record.image;
    Decode_Data(&record);
    Decode_Spr(0, 0, &record, 1);
    EXPECT_EQ(record.image, block);
    EXPECT_EQ(image_of(record), stream);
    Free(&record);
  }
  // A size below 4 holds no stream at all.
  for (const uint16_t size : {1, 3, 4}) {
    sprites record = make_record(2, 2, {0xC4, 0x07}, size);
    const pc::FarPtr<uint8_t> block = record.image;
    Decode_Data(&record);
    EXPECT_EQ(record.image, block) << size;
    EXPECT_EQ(record.size, size);
    pc::far_free(record.image);
  }
}

// Releasing the image would release the buffer, and so would enlarging the
// buffer for an image larger than it: such a record stays as it was, whether
// the buffer holds its pixels or not.
TEST_F(Codec, RecordWhoseImageIsTheWorkBufferStaysAsItWas) {
  struct Case {
    const char* what;
    int16_t x, y;
    Bytes image;
    void (*convert)(sprites*);
  };
  const Case cases[] = {
      {"decoded, the buffer large enough", 4, 2, {0xC8, 0x11}, Decode_Data},
      {"decoded, the buffer too small", 100, 100, {0xFF, 0x11, 0xFF, 0x12}, Decode_Data},
      {"encoded, the buffer large enough", 8, 1, repeated(8, 0x11), Incode_Data},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Decode_Init(1), 1);
    const pc::FarPtr<uint8_t> buffer = DECODE;
    pc::far_copy_in(DECODE, c.image.data(), c.image.size());
    sprites record;
    record.x = c.x;
    record.y = c.y;
    record.size = static_cast<uint16_t>(c.image.size() + 4);
    record.image = DECODE;
    c.convert(&record);
    EXPECT_EQ(record.image, buffer) << c.what;
    EXPECT_EQ(record.size, c.image.size() + 4) << c.what;
    EXPECT_EQ(image_of(record), c.image) << c.what;
    EXPECT_EQ(DECODE, buffer) << c.what;
    EXPECT_EQ(INCODE_SIZE, 1) << c.what;
    EXPECT_TRUE(heap_holds(record)) << c.what;
    Decode_End();
    EXPECT_EQ(pc::far_core_left(), heap_at_start_) << c.what;
  }
}

// Every record that is not raw (size != x * y + 4) is decoded, a stream
// longer than its pixels as well as a shorter one; raw records keep their
// block, and a stream that ends early leaves its record as it was.
TEST_F(Codec, DecodeSprDecodesEveryRecordThatIsNotRaw) {
  const Bytes longer = {0xC1, 0xC5, 0xC1, 0xC6, 0x01, 0xC1, 0xC7};  // 7 bytes for 4 pixels
  sprites array[4] = {make_record(2, 2, longer), make_record(4, 2, {0xC8, 0x11}), make_record(2, 1, {0x01, 0x02}),
                      make_record(3, 1, {0xC2, 0x05})};
  const pc::FarPtr<uint8_t> raw_block = array[2].image;
  Decode_Spr(0, 3, array, 1);
  EXPECT_EQ(image_of(array[0]), (Bytes{0xC5, 0xC6, 0x01, 0xC7}));
  EXPECT_EQ(array[0].size, 8);
  EXPECT_EQ(image_of(array[1]), repeated(8, 0x11));
  EXPECT_EQ(array[2].image, raw_block);
  EXPECT_EQ(image_of(array[3]), (Bytes{0xC2, 0x05}));
  for (const sprites& record : array) EXPECT_TRUE(heap_holds(record));
  // Drawn now as the raw record it is.
  Vga_Plane();
  COPY_MODE = 1;
  Put_Spr(0, 0, &array[0], 0);
  EXPECT_EQ((Bytes{pixel(0, 0), pixel(1, 0), pixel(0, 1), pixel(1, 1)}), (Bytes{0xC5, 0xC6, 0x01, 0xC7}));
  Free_Spr(0, 3, array);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// The decoding rules a code at a time, as the reference for every decoder.
bool decode_by_the_rules(const Bytes& stream, Bytes& out) {
  size_t in = 0, done = 0;
  while (done < out.size()) {
    if (in == stream.size()) return false;
    const uint8_t code = stream[in++];
    size_t count = 1;
    uint8_t colour = code;
    if (code >= 0xC0) {
      if (in == stream.size()) return false;
      count = code & 0x3F;
      colour = stream[in++];
    }
    for (; count > 0 && done < out.size(); --count) out[done++] = colour;
  }
  return true;
}

// Streams of the kinds a decoder must tell apart: an encoder's from drawn art
// (long runs, then short runs among single pixels), bytes at random, and
// stretches of bytes from C0 up (headers and colours alike), with runs of
// count 0 among them, and bands of equal runs (any count, any colour) between
// single pixels and short runs.
Bytes stream_of_kind(int kind, size_t pixels, std::mt19937& random) {
  Bytes stream;
  if (kind == 0) {
    Bytes art(pixels);
    for (size_t i = 0; i < pixels; ++i)
      art[i] = i < pixels / 2 ? static_cast<uint8_t>(16 + i / 700)
                              : static_cast<uint8_t>(random() % 4 == 0 ? 0xC0 + random() % 64 : 64 + (i / 6) % 4);
    stream.resize(pixels);
    stream.resize(rle::encode(art.data(), art.size(), 0, stream.data(), stream.size()));
    return stream;
  }
  while (stream.size() < 2 * pixels + 64) {
    const uint32_t r = random();
    if (kind == 1) stream.push_back(static_cast<uint8_t>(r));
    else if (kind == 2) stream.push_back(static_cast<uint8_t>(r % 3 ? 0xC0 + (r >> 8) % 8 : (r >> 16) % 0xC0));
    else if (kind == 3) stream.push_back(static_cast<uint8_t>(r % 8 ? 0xC0 | (r >> 8) : (r >> 16) % 0xC0));
    else if (r % 2) {
      const auto header = static_cast<uint8_t>(r % 3 ? 0xFF : 0xC0 | (r >> 8));
      for (uint32_t runs = 1 + (r >> 16) % 40; runs > 0; --runs)
        stream.insert(stream.end(), {header, static_cast<uint8_t>(r >> 24)});
    } else if (r % 4 == 0) {
      stream.insert(stream.end(), {static_cast<uint8_t>(0xC0 + (r >> 8) % 8), static_cast<uint8_t>(r >> 16)});
    } else {
      stream.push_back(static_cast<uint8_t>((r >> 8) % 0xC0));
    }
  }
  return stream;
}

TEST_F(Codec, EveryDecoderGivesWhatTheRulesGiveAndWritesNothingPastThePixels) {
  constexpr size_t kGuard = 320;
  std::mt19937 random(2026);
  for (const size_t pixels : {size_t{1}, size_t{63}, size_t{255}, size_t{256}, size_t{257}, size_t{320},
                              size_t{1000}, size_t{4097}, size_t{64000}}) {
    for (int kind = 0; kind < 5; ++kind) {
      const Bytes whole = stream_of_kind(kind, pixels, random);
      // The stream as it is, and cut short at a random place.
      for (const size_t length : {whole.size(), static_cast<size_t>(random() % (whole.size() + 1))}) {
        const Bytes stream(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        Bytes want(pixels);
        const bool whole_picture = decode_by_the_rules(stream, want);
        for (const rle::Decoder decoder : {rle::Decoder::Portable, rle::Decoder::Avx2, rle::Decoder::Avx512Vbmi}) {
          SCOPED_TRACE(testing::Message() << "pixels " << pixels << ", kind " << kind << ", " << length
                                          << " stream bytes, decoder " << static_cast<int>(decoder));
          Bytes out(pixels + kGuard, 0xEE);
          ASSERT_EQ(rle::decode(stream.data(), stream.size(), out.data(), pixels, decoder), whole_picture);
          if (whole_picture) {
            EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
          }
          EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(pixels), out.end(), 0xEE), kGuard);
        }
      }
    }
  }
}

TEST_F(Codec, WorkBufferSizesAndFailures) {
  EXPECT_EQ(Decode_Init(0), 0xFF);
  EXPECT_TRUE(DECODE.is_null());
  EXPECT_EQ(INCODE_SIZE, 0);
  const uint32_t before = pc::far_core_left();
  EXPECT_EQ(Decode_Init(200), 1);
  EXPECT_EQ(INCODE_SIZE, 64);
  EXPECT_EQ(before - pc::far_core_left(), 64000u);
  // A request the heap cannot meet leaves no buffer at all, not the old one.
  EXPECT_EQ(Decode_Init(10), 1);
  std::vector<pc::FarPtr<uint8_t>> hog;
  for (uint32_t bytes = 60000; bytes >= 16; bytes /= 2)
    while (auto block = pc::far_malloc(bytes)) hog.push_back(block);
  EXPECT_EQ(Decode_Init(64), 0xFF);
  EXPECT_TRUE(DECODE.is_null());
  EXPECT_EQ(INCODE_SIZE, 0);
  for (auto block : hog) pc::far_free(block);
  Decode_End();
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Codec, DecodeDataEnlargesTheBufferForTheCallOnly) {
  Bytes stream;  // 10000 pixels of one colour, in runs of up to 63
  for (int left = 10000; left > 0; left -= 63)
    stream.insert(stream.end(), {static_cast<uint8_t>(0xC0 | std::min(left, 63)), 0x33});
  sprites record = make_record(100, 100, stream, static_cast<uint16_t>(stream.size() + 4));
  Decode_Data(&record);
  EXPECT_EQ(image_of(record), repeated(10000, 0x33));
  EXPECT_TRUE(DECODE.is_null());
  EXPECT_EQ(INCODE_SIZE, 0);
  // With a buffer of its own the application keeps it, same size.
  Decode_Init(3);
  Incode_Data(&record);
  EXPECT_EQ(Get_Rle(&record), 1);
  EXPECT_EQ(INCODE_SIZE, 3);
  Decode_End();
  Free(&record);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

// The decoded pixels are not copied: the work buffer, cut to the image's
// size, becomes the image and a buffer of the same size replaces it. Where
// the heap has no room for a second buffer, the pixels are copied into a new
// image and the buffer stays where it was.
TEST_F(Codec, DecodeDataMakesTheWorkBufferTheImageOrCopiesWhereNoSecondBufferFits) {
  const Bytes stream = {0xC5, 0x21, 0x07, 0xFF, 0x22, 0xC0, 0x99, 0xE0, 0x23};  // 5 + 1 + 63 + 32 pixels
  const Bytes pixels = concat(concat(concat(repeated(5, 0x21), {0x07}), repeated(63, 0x22)), repeated(32, 0x23));
  ASSERT_EQ(Decode_Init(10), 1);
  const pc::FarPtr<uint8_t> buffer = DECODE;
  sprites record = make_record(101, 1, stream, static_cast<uint16_t>(stream.size() + 4));
  const uint32_t free_before = pc::far_core_left();
  Decode_Data(&record);
  EXPECT_EQ(image_of(record), pixels);
  EXPECT_EQ(record.image, buffer);
  EXPECT_EQ(INCODE_SIZE, 10);
  ASSERT_FALSE(DECODE.is_null());
  EXPECT_NE(DECODE, record.image);
  // The stream's block went back; the image holds 7 paragraphs.
  EXPECT_EQ(free_before + 16 - 7 * 16, pc::far_core_left());
  Free(&record);

  record = make_record(101, 1, stream, static_cast<uint16_t>(stream.size() + 4));
  std::vector<pc::FarPtr<uint8_t>> hog;
  for (uint32_t bytes = 60000; bytes >= 16; bytes /= 2)
    while (pc::far_core_left() > 4000 + bytes) {
      const pc::FarPtr<uint8_t> block = pc::far_malloc(bytes);
      if (!block) break;
      hog.push_back(block);
    }
  ASSERT_LT(pc::far_core_left(), 10000u);
  const pc::FarPtr<uint8_t> kept = DECODE;
  Decode_Data(&record);
  EXPECT_EQ(image_of(record), pixels);
  EXPECT_EQ(DECODE, kept);
  EXPECT_EQ(INCODE_SIZE, 10);
  for (auto block : hog) pc::far_free(block);
  Free(&record);
  Decode_End();
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Codec, RangeConversionsSkipRawRecordsAndRecordsLargerThanTheirBuffer) {
  sprites array[3] = {make_record(4, 2, {0xC8, 0x11}, 6), make_record(2, 1, {0x01, 0x02}),
                      make_record(50, 50, {0xC1, 0x09}, 6)};
  const pc::FarPtr<uint8_t> raw_block = array[1].image;
  Decode_Spr(0, 2, array, 1);  // 1000 bytes: the 2500-pixel record does not fit
  EXPECT_EQ(image_of(array[0]), repeated(8, 0x11));
  EXPECT_EQ(array[1].image, raw_block);
  EXPECT_EQ(image_of(array[2]), (Bytes{0xC1, 0x09}));
  Free_Spr(0, 2, array);
  EXPECT_EQ(pc::far_core_left(), heap_at_start_);
}

TEST_F(Codec, AsmDecodeExpandsGroupsAndNeverReadsPastItsLength) {
  const pc::FarPtr<uint8_t> source = pc::far_malloc(64);
  const pc::FarPtr<uint8_t> out = pc::far_malloc(1024);
  const Bytes stream = {0x03, 0x02, 0x00, 0xAA, 0xBB, 0x77};
  pc::far_copy_in(source, stream.data(), stream.size());
  for (int i = 0; i < 1024; ++i) out[i] = 0xEE;
  EXPECT_EQ(asmDecode(source, out, 5), 205);
  Bytes got(206);
  pc::far_copy_out(got.data(), out, got.size());
  Bytes want = concat({0, 0, 0, 0xAA, 0xBB}, repeated(200, 0));
  want.push_back(0xEE);
  EXPECT_EQ(got, want);
  // A literal count of 2 with one literal left copies that one.
  EXPECT_EQ(asmDecode(source, out, 4), 3 + 1 + 200);
  EXPECT_EQ(out[3], 0xAA);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(asmDecode(source, out, -1), 200);
  pc::far_free(source);
  pc::far_free(out);
}

TEST_F(Codec, ActivePageIsTheBandOfRowZero) {
  const struct {
    uint16_t row0;
    uint8_t page;
  } cases[] = {{0, 0}, {15999, 0}, {16000, 1}, {31999, 1}, {32000, 2}, {48000, 3}, {65535, 3}};
  for (const auto& c : cases) {
    _PYOFF[0] = c.row0;
    _POFF = _PYOFF.ptr();
    EXPECT_EQ(GActive_Page(), c.page) << c.row0;
  }
}

}  // namespace
}  // namespace sprite_test
