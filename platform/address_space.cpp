/*
 * Copies blocks between host buffers or C streams and the emulated memory, one byte at a time
 * through read8 and write8, so device windows and the read-only ROM answer as they do to single
 * accesses. The stream functions pass their data through a 4096-byte host buffer in the same way.
 */
#include "platform/address_space.h"

namespace pc {

AddressSpace::AddressSpace() = default;

void AddressSpace::clear() { ram_.fill(0); }

void AddressSpace::read_block(FarAddr src, void* dst, size_t count) {
  auto* out = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < count; ++i) out[i] = read8(src.advanced(static_cast<int32_t>(i)));
}

void AddressSpace::write_block(FarAddr dst, const void* src, size_t count) {
  const auto* in = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < count; ++i) write8(dst.advanced(static_cast<int32_t>(i)), in[i]);
}

size_t far_fread(FarAddr dst, size_t count, std::FILE* stream) {
  uint8_t chunk[4096];
  size_t done = 0;
  while (done < count) {
    size_t want = count - done < sizeof chunk ? count - done : sizeof chunk;
    size_t got = std::fread(chunk, 1, want, stream);
    memory().write_block(dst.advanced(static_cast<int32_t>(done)), chunk, got);
    done += got;
    // A short read means end of file or an error; the bytes that did arrive are already stored and
    // counted.
    if (got < want) break;
  }
  return done;
}

size_t far_fwrite(FarAddr src, size_t count, std::FILE* stream) {
  uint8_t chunk[4096];
  size_t done = 0;
  while (done < count) {
    size_t want = count - done < sizeof chunk ? count - done : sizeof chunk;
    memory().read_block(src.advanced(static_cast<int32_t>(done)), chunk, want);
    size_t put = std::fwrite(chunk, 1, want, stream);
    done += put;
    if (put < want) break;
  }
  return done;
}

uint8_t load8(FarAddr a) { return memory().read8(a); }
void store8(FarAddr a, uint8_t v) { memory().write8(a, v); }

}  // namespace pc
