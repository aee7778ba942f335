#pragma once
// The forward element-by-element copy of the string instructions, in bulk.

#include <cstddef>
#include <cstring>

namespace pc {

// The same as `for (i = 0; i < n; ++i) dst[i] = src[i];` for any overlap: where
// the destination starts inside the source, the elements already copied are
// read again, so the first (dst - src) elements repeat along the destination.
template <class T>
void forward_copy(T* dst, const T* src, size_t n) {
  if (dst <= src || dst >= src + n) {
    std::memmove(dst, src, n * sizeof(T));  // every load sees the source as it was
    return;
  }
  const size_t period = static_cast<size_t>(dst - src);
  std::memcpy(dst, src, period * sizeof(T));
  for (size_t done = period; done < n;) {
    const size_t chunk = done < n - done ? done : n - done;
    std::memcpy(dst + done, dst, chunk * sizeof(T));
    done += chunk;
  }
}

}  // namespace pc
