#pragma once
// Host files as the engine and the programs around it use them: the PC's
// disk, under DOS-style names (util::host_path).
//
// Only a regular file opens for reading: on DOS a directory never opens as a
// file, and a device or a FIFO would give a reader bytes without end or block
// it for good. Opening never blocks, whatever the path names.
//
// A save writes a new file beside the old one (same directory, a unique
// temporary name) and renames it over the old one only once every byte is
// written and the file is closed; otherwise the temporary file is removed and
// the old file stays as it was. A path that exists and is not a regular file
// is not saved to. A symbolic link is followed: the file it names is replaced
// and the link stays.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace util {

// Why a file could not be read.
enum class ReadFault {
  None,
  CannotOpen,  // missing, no permission, ...
  Directory,
  NotRegular,  // a device, FIFO or socket
  TooLarge,    // over the reader's limit
  ReadFailed,
};

struct ReadError {
  ReadFault fault = ReadFault::None;
  std::string reason;  // "No such file or directory", "Is a directory", ...
};

// A regular file opened for binary reading; null (and why in *error) otherwise.
std::FILE* open_regular(const std::string& path, ReadError* error = nullptr);

// The whole content of a regular file of at most max_bytes (a file that grows
// past it while being read is refused too).
bool read_regular(const std::string& path, size_t max_bytes, std::string& content, ReadError* error = nullptr);

// A save in progress: written under a temporary name beside the target and
// renamed over it by commit().
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // an uncommitted file is discarded
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file; false (and why in *error) when path exists
  // and is not a regular file, or nothing can be created beside it.
  bool open(const std::string& path, std::string* error = nullptr);
  std::FILE* stream() const { return file_; }
  bool is_open() const { return file_ != nullptr; }
  // Flushes, syncs and closes the file, then renames it over the target.
  // False (and why): the temporary file is removed, the target left alone.
  bool commit(std::string* error = nullptr);
  // Closes and removes the temporary file.
  void discard();

 private:
  std::FILE* file_ = nullptr;
  std::string target_, temporary_;
};

// A whole save: write gets the stream and answers whether it wrote all it
// meant to.
bool save_file(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error = nullptr);

// An input line as a message quotes it: at most its first max_bytes bytes
// (never half a UTF-8 character), "..." when cut, control bytes escaped
// (\t, \r, \n, \xHH).
std::string excerpt(std::string_view text, size_t max_bytes = 80);

// The host path of a name written the DOS way: every backslash becomes '/'.
std::string host_path(std::string_view name);

// ---- Little-endian numbers in file bytes ----
// Every file the engine and its tools read or write holds its 16- and 32-bit
// numbers least significant byte first: these read and write them all, on a
// host of either byte order.

constexpr uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
constexpr uint32_t long_at(const uint8_t* bytes) {
  return uint32_t{word_at(bytes)} | uint32_t{word_at(bytes + 2)} << 16;
}
constexpr void set_word(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}
constexpr void set_long(uint8_t* at, uint32_t value) {
  set_word(at, static_cast<uint16_t>(value & 0xFFFF));
  set_word(at + 2, static_cast<uint16_t>(value >> 16));
}
// Appended to bytes being built (a std::string or a std::vector<uint8_t>).
template <class Bytes>
void put_word(Bytes& out, uint16_t value) {
  uint8_t bytes[2];
  set_word(bytes, value);
  out.insert(out.end(), bytes, bytes + sizeof bytes);
}
template <class Bytes>
void put_long(Bytes& out, uint32_t value) {
  uint8_t bytes[4];
  set_long(bytes, value);
  out.insert(out.end(), bytes, bytes + sizeof bytes);
}

}  // namespace util
