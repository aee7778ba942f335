// File names as every loader and saver takes them: the extension appended
// when the name has no '.', in place only where the caller's buffer has room.
#include <cstring>

#include "input/input.h"

namespace util {

const char* completed_name(char* name, size_t capacity, const char* extension, std::string& spare) {
  const size_t length = strnlen(name, capacity);
  const bool has_dot = std::memchr(name, '.', length) != nullptr;
  const size_t extension_bytes = std::strlen(extension) + 1;
  if (length < capacity) {
    if (has_dot) return name;
    if (length + extension_bytes <= capacity) {
      std::memcpy(name + length, extension, extension_bytes);
      return name;
    }
  }
  spare.assign(name, length);
  if (!has_dot) spare += extension;
  return spare.c_str();
}

std::FILE* open_named(char* name, size_t capacity, const char* extension, const char* mode) {
  if (name == nullptr) return nullptr;
  std::string spare;
  return std::fopen(completed_name(name, capacity, extension, spare), mode);
}

}  // namespace util
