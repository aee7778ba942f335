// The sprite data file, loaded by name: Spr_Number, then Load_Spr of every
// entry into an array, each entry compared with the file, decoded, and freed.
#include <cstring>

#include "fuzz/harness.h"
#include "palette/palette.h"
#include "sprite/sprite.h"

namespace {

constexpr uint16_t kRecords = 24;
constexpr uint16_t kSkipped = 5;  // at most, before the second load's first entry

uint16_t word_at(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The entries of the file as the format has them: the count of whole
// entries, each one's offset.
std::vector<size_t> whole_entries(const uint8_t* data, size_t size) {
  std::vector<size_t> entries;
  if (size < kSpriteHeaderBytes || std::memcmp(data, kSpriteSignature, sizeof kSpriteSignature) != 0) return entries;
  for (size_t at = kSpriteHeaderBytes; at + 6 <= size;) {
    const uint16_t entry_size = word_at(data + at);
    if (entry_size < 4 || at + 2 + entry_size > size) break;
    entries.push_back(at);
    at += 2 + size_t{entry_size};
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  const std::string path = fuzz::write_input("f.spr", data, size);
  PALETTE_SET = size % 8 == 1;  // showing the palette waits for the retrace: one input in eight
  const std::vector<size_t> entries = whole_entries(data, size);
  FUZZ_CHECK(Spr_Number(path.c_str()) == entries.size(), "Spr_Number");

  // From the first entry, and again from a later one (the entries before it skipped).
  for (const uint16_t first : {uint16_t{0}, static_cast<uint16_t>(size % 5 + 1)}) {
    static fuzz::State before;
    fuzz::capture(before);
    static sprites records[kSkipped + kRecords];
    const uint16_t last = first + kRecords - 1;
    const int8_t status = Load_Spr(first, last, path.c_str(), records);
    const std::string load = "Load_Spr(" + std::to_string(first) + ", " + std::to_string(last) + ")";
    FUZZ_CHECK(status == kLoaded || status == kWrongSignature || status == kOutOfMemory,
               load + ": " + std::to_string(status));
    if (status == kWrongSignature) {
      const std::string changed = fuzz::changes_since(before);
      FUZZ_CHECK(changed.empty(), load + ": wrong signature, and yet " + changed);
      FUZZ_CHECK(entries.empty() && records[first].size == 0, load + ": a signature refused");
      return 0;
    }
    FUZZ_CHECK(size >= kSpriteHeaderBytes, load + " without a palette");
    FUZZ_CHECK(std::memcmp(fuzz::colours_of(Img_Pal.ptr()).data(), data + 28, 768) == 0, load + ": Img_Pal");
    for (uint16_t i = 0; i < kSkipped + kRecords; ++i) {
      sprites& r = records[i];
      const std::string which = load + ", record " + std::to_string(i);
      if (i < first || i >= entries.size()) {
        // Records outside the range stay cleared, and so do those after the
        // last entry (out of memory ends the load early).
        FUZZ_CHECK((status == kOutOfMemory && i >= first) || (r.size == 0 && r.x == 0 && r.y == 0 && !r.image),
                   which + " outside the entries loaded");
        continue;
      }
      const uint8_t* entry = data + entries[i];
      FUZZ_CHECK(status == kOutOfMemory || (r.size == word_at(entry) && r.x == static_cast<int16_t>(word_at(entry + 2)) &&
                                            r.y == static_cast<int16_t>(word_at(entry + 4))),
                 which);
      if (r.image) {
        const std::vector<uint8_t> held = rle::image_bytes(r);
        FUZZ_CHECK(held.size() == r.size - 4u && std::memcmp(held.data(), entry + 6, held.size()) == 0,
                   which + ": its data");
      } else {
        FUZZ_CHECK(r.size == 4 || status == kOutOfMemory, which + " without its data");
      }
    }
    // What the loaded records go on to: decoding to raw form.
    Decode_Spr(first, last, records, 64);
    Free_Spr(first, last, records);
    fuzz::Allowed allowed;
    allowed.heap_blocks = allowed.img_pal = true;
    allowed.main_pal = allowed.dac = allowed.bios_data = PALETTE_SET != 0;
    const std::string changed = fuzz::changes_since(before, allowed);
    FUZZ_CHECK(changed.empty(), load + ", after Free_Spr: " + changed);
  }
  return 0;
}
