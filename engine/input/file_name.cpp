// File names as every loader and saver takes them: the extension appended
// when the name has no '.', in place only where the caller's buffer has room;
// DOS-style names opened as host paths, regular files only.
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

std::FILE* open_dos_file(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  return open_regular(host_path(name));
}

std::FILE* open_named(char* name, size_t capacity, const char* extension) {
  if (name == nullptr) return nullptr;
  std::string spare;
  return open_dos_file(completed_name(name, capacity, extension, spare));
}

bool save_named(char* name, size_t capacity, const char* extension, const std::function<bool(std::FILE*)>& write) {
  if (name == nullptr) return false;
  std::string spare;
  const char* completed = completed_name(name, capacity, extension, spare);
  if (*completed == '\0') return false;
  return save_file(host_path(completed), write);
}

}  // namespace util
