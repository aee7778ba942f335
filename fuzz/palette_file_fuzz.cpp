// Palette files, loaded by name: Load_APal into a buffer of the caller's and
// Load_Pal into Main_Pal and the DAC. The first 768 bytes of the file are
// taken; a shorter file fills the start of the buffer and leaves the rest.
#include <cstring>

#include "fuzz/harness.h"
#include "palette/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start();
  const std::string path = fuzz::write_input("f.pal", data, size);
  static const pc::FarPtr<uint8_t> buffer = pc::far_malloc(768);
  std::array<uint8_t, 768> expected{};
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint8_t>(i * 5 + 3);
  pc::far_copy_in(buffer, expected.data(), expected.size());
  std::memcpy(expected.data(), data, std::min<size_t>(size, 768));

  static fuzz::State before;
  fuzz::capture(before);
  Load_APal(path.c_str(), buffer);
  FUZZ_CHECK(fuzz::colours_of(buffer) == expected, "Load_APal's buffer");
  fuzz::Allowed buffer_only;
  buffer_only.ranges = {fuzz::range_of(buffer, 768)};
  std::string changed = fuzz::changes_since(before, buffer_only);
  FUZZ_CHECK(changed.empty(), "Load_APal changed " + changed);

  fuzz::capture(before);
  expected = fuzz::colours_of(Main_Pal.ptr());
  std::memcpy(expected.data(), data, std::min<size_t>(size, 768));
  Load_Pal(path.c_str());
  FUZZ_CHECK(fuzz::colours_of(Main_Pal.ptr()) == expected, "Main_Pal");
  // The DAC keeps six bits of each component.
  const auto dac = fuzz::dac_colours();
  for (size_t i = 0; i < 768; ++i) FUZZ_CHECK(dac[i] == (expected[i] & 0x3F), "DAC entry " + std::to_string(i / 3));
  fuzz::Allowed shown;
  shown.main_pal = shown.dac = shown.bios_data = true;
  changed = fuzz::changes_since(before, shown);
  FUZZ_CHECK(changed.empty(), "Load_Pal changed " + changed);
  return 0;
}
