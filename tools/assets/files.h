#pragma once
// Files as the asset converter reads and writes them: whole files in, whole
// files out (written beside the target and renamed over it once complete),
// failures that carry the program's exit status, and the progress line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {

// Exit statuses.
constexpr int kBadUsage = 2;
constexpr int kFileFailed = 1;

// Why the command stops: a message naming the file and what is wrong.
class Failure : public std::runtime_error {
 public:
  Failure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

[[noreturn]] inline void fail(const std::string& message) { throw Failure(kFileFailed, message); }
[[noreturn]] inline void usage_error(const std::string& message) { throw Failure(kBadUsage, message); }

// No input of the converter is larger: far beyond any picture, palette,
// tile set or Tiled map it takes.
constexpr size_t kLargestInput = size_t{64} << 20;

// A regular file's whole content; Failure "PATH: why" otherwise.
std::vector<uint8_t> read_file(const std::string& path, size_t limit = kLargestInput);
// The bytes, written beside the file and renamed over it once complete.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_file(const std::string& path, const std::string& bytes);
// Failure with status 2 when `output` is the same file as `input` (also
// through another name or a link): writing it would replace the input with
// a file of another kind.
void refuse_output_onto_input(const std::string& output, const std::string& input);
// Why path cannot be written to (after the engine's saver left it alone).
std::string why_not_writable(const std::string& path);
// The path as the engine's loaders and savers take it: with a '.' in it
// (so that no extension is added) and without backslashes (which they take
// for DOS's directory separator); Failure with status 2 for a name that
// holds a backslash.
std::string engine_name(const std::string& path);
// "name.ext" -> ".ext", lower case; "" when there is none.
std::string extension_of(const std::string& path);
// "dir/name.ext" -> "name".
std::string stem_of(const std::string& path);

// A progress line on standard error, shown only when that is a terminal and
// the work has `total` steps of at least kShownFrom.
class Progress {
 public:
  static constexpr size_t kShownFrom = 100;
  Progress(std::string what, size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step(size_t done);  // done of total, redrawn a few times a second
  void finish();           // the last line, then a new line

 private:
  std::string what_;
  size_t total_;
  bool shown_;
  bool finished_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace assets
