#pragma once
// The run-length decoders behind rle::decode (sprite.h): the portable one
// (decode_portable.cpp) and the vector kernels, each in a file of its own so
// that only it is compiled for instructions not every host has
// (decode_avx2.cpp, decode_avx512_vbmi.cpp). rle::decode calls a kernel only
// where pc::host_cpu_features() says the host has what its target names.
// Each decodes until `pixels` bytes are out (a run reaching past them is
// cut): false when the stream ends first.

#include <cstddef>
#include <cstdint>

namespace rle {

// From source index `in` and output index `done` on, `in` being the start of
// a code: a kernel finishes its stream so.
bool decode_portably(const uint8_t* stream, size_t length, size_t in, uint8_t* out, size_t done, size_t pixels);
// Needs AVX2 and BMI1.
bool decode_avx2(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels);
// Needs AVX-512F, BW and VBMI, and BMI1.
bool decode_avx512_vbmi(const uint8_t* stream, size_t length, uint8_t* out, size_t pixels);

}  // namespace rle
