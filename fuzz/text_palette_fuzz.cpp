// The asset converter's text palettes, fed a file by name as its commands
// read a palette (read_any_palette): a GIMP palette (.gpl), a JASC palette
// or the engine's own (.pal, told apart by content). A palette read is six
// bits a component, and written again as GIMP and JASC text it reads back
// the same.
#include <cstring>

#include "fuzz/harness.h"
#include "tools/assets/colours.h"
#include "tools/assets/engine_files.h"
#include "tools/assets/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool gimp = size >= 4 && std::memcmp(data, "GIMP", 4) == 0;
  const std::string path = fuzz::write_input(gimp ? "f.gpl" : "f.pal", data, size);
  assets::Palette palette{};
  try {
    palette = assets::read_any_palette(path);
  } catch (const assets::Failure& failure) {
    FUZZ_CHECK(std::strlen(failure.what()) > 0 && failure.status() == assets::kFileFailed,
               "a failure of status " + std::to_string(failure.status()) + ": " + failure.what());
    return 0;
  }
  for (const uint8_t c : palette) FUZZ_CHECK(c <= 63, "a component over 63");
  std::string error;
  const std::string gpl = assets::format_gpl(palette, "fuzz");
  assets::Palette again{};
  FUZZ_CHECK(assets::parse_gpl(reinterpret_cast<const uint8_t*>(gpl.data()), gpl.size(), again, error) &&
                 again == palette,
             "GIMP text of the palette: " + error);
  const std::string jasc = assets::format_jasc(palette);
  FUZZ_CHECK(assets::parse_jasc(reinterpret_cast<const uint8_t*>(jasc.data()), jasc.size(), again, error) &&
                 again == palette,
             "JASC text of the palette: " + error);
  return 0;
}
