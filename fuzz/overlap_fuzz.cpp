// The overlap file loader, fed files by name (fuzz/image_file.cpp).
#include "fuzz/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzz_image_file(fuzz::ImageFormat::Overlap, data, size);
}
