/*
 * Reads and writes whole files for the converter, and turns each failure into a Failure whose
 * message starts with the path. Reading and saving go through util's host file helpers; the name
 * helpers only rework path strings, and refuse_output_onto_input asks the file system whether two
 * names are one file. Progress keeps its own line on standard error: step redraws it, finish ends
 * it, and the destructor ends it if finish was not reached.
 */
#include "tools/assets/files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/host_files/host_files.h"

namespace assets {

std::vector<uint8_t> read_file(const std::string& path, size_t limit) {
  std::string content;
  util::ReadError error;
  if (!util::read_regular(path, limit, content, &error)) fail(path + ": cannot be read: " + error.reason);
  return std::vector<uint8_t>(content.begin(), content.end());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::string error;
  const bool saved = util::save_file(
      path, [&bytes](std::FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); },
      &error);
  if (!saved) fail(path + ": cannot be written: " + error);
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

void refuse_output_onto_input(const std::string& output, const std::string& input) {
  std::error_code why;
  // An output that does not exist yet makes equivalent return false with an error in why, so a new
  // name passes.
  if (std::filesystem::equivalent(output, input, why))
    usage_error(output + ": is also the input " + input + ", which it would replace: name another output");
}

std::string why_not_writable(const std::string& path) {
  util::ReplacingFile probe;
  std::string error;
  // Opening for replacement and then discarding brings out the error without changing the target.
  if (!probe.open(path, &error)) return error;
  probe.discard();
  return "the write did not complete";
}

std::string engine_name(const std::string& path) {
  if (path.find('\\') != std::string::npos)
    usage_error(path + ": a name with a backslash cannot be used (the engine reads it as DOS's directory separator)");
  if (path.find('.') != std::string::npos) return path;
  const std::filesystem::path p(path);
  if (!p.has_parent_path()) return "./" + path;
  // "maps/LEVEL" becomes "maps/./LEVEL": the same file, now with a '.' in its path.
  return (p.parent_path() / "." / p.filename()).string();
}

std::string extension_of(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string stem_of(const std::string& path) { return std::filesystem::path(path).stem().string(); }

Progress::Progress(std::string what, size_t total)
    : what_(std::move(what)), total_(total), shown_(total >= kShownFrom && ::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
  // Cut short by a failure: the line ends, so that the message starts on its own.
  if (shown_ && !finished_) std::fputc('\n', stderr);
}

void Progress::step(size_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first and last steps are drawn however soon they come; others wait 100 ms after the last
  // drawing.
  if (done != 0 && done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::fprintf(stderr, "\r%s: %zu of %zu", what_.c_str(), done, total_);
  std::fflush(stderr);
}

void Progress::finish() {
  if (!shown_ || finished_) return;
  finished_ = true;
  std::fprintf(stderr, "\r%s: %zu of %zu\n", what_.c_str(), total_, total_);
}

}  // namespace assets
