/*
 * Puts one input through a load, a save and a second load in the chosen format, and turns every
 * broken expectation into a finding. The Loader picks the calls for the format, and the machine is
 * captured just before the first load. A refused file must leave record and machine as they were.
 * An accepted one is compared with the input's bytes before the second load, which may overwrite
 * the shared palettes. The far heap is counted last, once everything but the two long-lived
 * palette buffers is freed.
 */
#include "fuzz/image_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "imagefile/imagefile.h"
#include "palette/palette.h"

namespace fuzz {

namespace {

// Little-endian and unsigned: bytes 34 12 give 0x1234. The caller vouches for two readable bytes.
uint16_t word_at(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

struct Loader {
  const char* name;
  const char* copy;
  pc::FarPtr<uint8_t> pal1, pal2;  // the overlap file's: the caller's buffers
  ImageFormat format;

  int8_t load(const char* file, sprites* record) const {
    switch (format) {
      case ImageFormat::Pcx: return Load_Pcx(file, record);
      case ImageFormat::Cel: return Load_Cel(file, record);
      case ImageFormat::Sed: return Load_Sed(file, record);
      case ImageFormat::Overlap: return Load_Ovl(file, record, pal1, pal2);
    }
    return 0;
  }
  void save(const char* file, sprites* record) const {
    switch (format) {
      case ImageFormat::Pcx: Save_Pcx(file, record); break;
      case ImageFormat::Cel: Save_Cel(file, record); break;
      case ImageFormat::Sed: Save_Sed(file, record); break;
      case ImageFormat::Overlap: Save_Ovl(file, record, pal1, pal2); break;
    }
  }
};

Loader loader_for(ImageFormat format) {
  // Allocated on the first call and kept for the whole process. The call must come before
  // capture(), or the first input's heap count would include these blocks.
  static const pc::FarPtr<uint8_t> pal1 = pc::far_malloc(768), pal2 = pc::far_malloc(768);
  switch (format) {
    case ImageFormat::Pcx: return {"f.pcx", "g.pcx", pal1, pal2, format};
    case ImageFormat::Cel: return {"f.cel", "g.cel", pal1, pal2, format};
    case ImageFormat::Sed: return {"f.sed", "g.sed", pal1, pal2, format};
    case ImageFormat::Overlap: return {"f.ovl", "g.ovl", pal1, pal2, format};
  }
  return {};
}

// What the file says the record and the palettes are, where the format fixes it.
void check_against_file(const Loader& l, const sprites& r, const uint8_t* data, size_t size) {
  const auto img = colours_of(Img_Pal.ptr());
  switch (l.format) {
    case ImageFormat::Pcx: {
      // Widened to int before the addition, so a stored 319 asks for x = 320 and FFFF asks for
      // 65536, which no 16-bit field matches.
      FUZZ_CHECK(r.x == word_at(data + 8) + 1 && r.y == word_at(data + 10) + 1, "x = Xmax + 1, y = Ymax + 1");
      FUZZ_CHECK(std::memcmp(pcx_header, data, kPcxHeaderBytes) == 0, "pcx_header");
      // The palette is the file's last 768 bytes, cut from eight bits to six: 255 becomes 63.
      // Three bytes make an entry, so byte 5 is reported as entry 1.
      for (size_t i = 0; i < 768; ++i)
        FUZZ_CHECK(img[i] == data[size - 768 + i] >> 2, "Img_Pal entry " + std::to_string(i / 3));
      break;
    }
    case ImageFormat::Cel: {
      FUZZ_CHECK(r.x == static_cast<int16_t>(word_at(data + 2)) && r.y == static_cast<int16_t>(word_at(data + 4)),
                 "width and height");
      FUZZ_CHECK(std::memcmp(img.data(), data + 32, 768) == 0, "Img_Pal");
      std::vector<uint8_t> pixels;
      FUZZ_CHECK(imagefile::record_pixels(r, pixels), "pixels");
      // 32 bytes of header and 768 of palette put the pixels at 800. An empty picture skips
      // memcmp, as its vector may have a null data().
      FUZZ_CHECK(size >= 800 + pixels.size() &&
                     (pixels.empty() || std::memcmp(pixels.data(), data + 800, pixels.size()) == 0),
                 "the pixels from offset 800");
      break;
    }
    case ImageFormat::Sed: {
      FUZZ_CHECK(r.x == static_cast<int16_t>(word_at(data + 2)) && r.y == static_cast<int16_t>(word_at(data + 4)),
                 "x and y");
      // The first word moves the palette: a value of 10 puts it at offset 12. The size test comes
      // first so that memcmp stays inside the input.
      const size_t palette = size_t{word_at(data)} + 2;
      FUZZ_CHECK(size >= palette + 768 && std::memcmp(img.data(), data + palette, 768) == 0, "Img_Pal");
      break;
    }
    case ImageFormat::Overlap: {
      // The palettes fill 29 to 796 and 797 to 1564; x and y are stored at 1567 and 1569.
      FUZZ_CHECK(r.x == static_cast<int16_t>(word_at(data + 1567)) && r.y == static_cast<int16_t>(word_at(data + 1569)),
                 "x and y");
      FUZZ_CHECK(std::memcmp(colours_of(l.pal1).data(), data + 29, 768) == 0, "pal1");
      FUZZ_CHECK(std::memcmp(colours_of(l.pal2).data(), data + 797, 768) == 0, "pal2");
      break;
    }
  }
}

}  // namespace

int fuzz_image_file(ImageFormat format, const uint8_t* data, size_t size) {
  start();
  const Loader l = loader_for(format);
  const std::string name = write_input(l.name, data, size);
  const std::string copy = start() + "/" + l.copy;
  // Showing a palette waits for the retrace, which costs most of a run: one
  // input in eight has PALETTE_SET.
  PALETTE_SET = size % 8 == 1;

  // A record that holds a byte already: a failed load leaves it so.
  sprites record;
  record.size = 5;
  record.x = record.y = 1;
  record.image = pc::far_malloc(1);
  record.image[0] = 0x42;
  // Shares the one-byte block with record. It shows whether a failed load swapped the pointer, and
  // keeps the block reachable after a successful one replaces it.
  const sprites held = record;
  static State before;
  capture(before);
  const int8_t status = l.load(name.c_str(), &record);
  const bool overlap = format == ImageFormat::Overlap;
  FUZZ_CHECK(status == kLoaded || status == kUnusableImage || (overlap && status == kOutOfMemory),
             "status " + std::to_string(status));
  if (status != kLoaded) {
    // Out of memory, an overlap file's palettes hold the file's already.
    Allowed palettes_filled;
    if (status == kOutOfMemory) palettes_filled.ranges = {range_of(l.pal1, 768), range_of(l.pal2, 768)};
    FUZZ_CHECK(record.size == held.size && record.x == held.x && record.y == held.y && record.image == held.image,
               "a failed load changed the record");
    const std::string changed = changes_since(before, palettes_filled);
    FUZZ_CHECK(changed.empty(), "status " + std::to_string(status) + ", and yet " + changed);
    // The record still owns the one-byte block here, so held.image must not be freed as well.
    Free(&record);
    return 0;
  }

  // A loaded record holds its whole picture: raw, or a stream shorter than
  // it; or it is the empty record (an entry of size 4 keeps its x and y, as
  // in a sprite file).
  std::vector<uint8_t> pixels;
  const bool empty = record.size == 4;
  FUZZ_CHECK(empty == !record.image, "size 4 exactly when there is no image");
  FUZZ_CHECK(empty || imagefile::record_pixels(record, pixels), "a loaded record that does not hold its picture");
  const size_t n = size_t(rle::pixel_count(record));
  // The size counts four bytes besides the data: for 100 pixels, 104 is raw and anything less is a
  // stream.
  FUZZ_CHECK(empty || record.size - 4u <= n, "neither raw nor a shorter stream");
  check_against_file(l, record, data, size);
  Allowed allowed;
  allowed.heap_blocks = allowed.heap_count = true;
  // An overlap file's colours go to pal1 and pal2, so Img_Pal may change only when the palette is
  // also shown.
  allowed.img_pal = !overlap || PALETTE_SET;
  allowed.main_pal = allowed.dac = allowed.bios_data = PALETTE_SET != 0;
  allowed.pcx_header = format == ImageFormat::Pcx;
  if (overlap) allowed.ranges = {range_of(l.pal1, 768), range_of(l.pal2, 768)};
  const std::string changed = changes_since(before, allowed);
  FUZZ_CHECK(changed.empty(), "loaded, and also changed " + changed);

  // Saved and loaded again: the same picture. Only an empty one may go unwritten.
  std::remove(copy.c_str());
  // With the previous input's copy removed, a save that writes nothing shows up as kNotOpened
  // instead of loading an old picture.
  l.save(copy.c_str(), &record);
  sprites again;
  const int8_t again_status = l.load(copy.c_str(), &again);
  if (again_status == kNotOpened) {
    FUZZ_CHECK(pixels.empty(), "a picture of " + std::to_string(pixels.size()) + " pixels was not saved");
  } else {
    FUZZ_CHECK(again_status == kLoaded, "the saved copy does not load: " + std::to_string(again_status));
    std::vector<uint8_t> again_pixels;
    // Pixels are compared, not sizes, so a raw record may come back as a stream.
    FUZZ_CHECK((empty ? again.size == 4 : imagefile::record_pixels(again, again_pixels)) && again.x == record.x &&
                   again.y == record.y && again_pixels == pixels,
               "the saved copy holds another picture");
    Free(&again);
  }
  Free(&record);
  pc::far_free(held.image);
  // The one-byte block was taken before the capture, so returning it leaves 16 bytes more than
  // were free then. Any other difference is a leak or a block freed wrongly.
  FUZZ_CHECK(pc::far_core_left() == before.heap_free + 16, "far heap after freeing everything");
  return 0;
}

}  // namespace fuzz
