#pragma once
// One picture file (PCX, CEL, SED or overlap) loaded by name, with what the
// loader must leave behind checked against the file; then saved in the same
// format and loaded again, which must give the same picture.

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class ImageFormat { Pcx, Cel, Sed, Overlap };

int fuzz_image_file(ImageFormat format, const uint8_t* data, size_t size);

}  // namespace fuzz
