/*
 * Reads whole regular files into memory, saves files by way of a temporary file and a rename, and
 * prepares text and names for messages and the host. read_regular takes its stream from
 * open_regular and adds the size limit. save_file drives one ReplacingFile through open, the
 * caller's writing and then commit or discard; the object's stream and two names are the state
 * those steps share. Failures come back as false or null, with the cause in an error object that
 * callers may leave out.
 */
#include "platform/host_files/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace util {
namespace {

constexpr char kNotRegular[] = "it is not a regular file (a device, FIFO or socket)";
const char* directory_reason() { return std::strerror(EISDIR); }

bool fail_read(ReadError* error, ReadFault fault, std::string reason) {
  if (error) *error = ReadError{fault, std::move(reason)};
  return false;
}

bool fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

// Sorts what stat says into the faults of a file that is not for reading.
bool refuse_kind(mode_t mode, ReadError* error) {
  // True means refused: fail_read returns false, and the negation turns that round once the fault
  // is recorded.
  if (S_ISDIR(mode)) return !fail_read(error, ReadFault::Directory, directory_reason());
  if (!S_ISREG(mode)) return !fail_read(error, ReadFault::NotRegular, kNotRegular);
  return false;
}

std::string size_text(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::FILE* open_regular(const std::string& path, ReadError* error) {
  if (error) *error = ReadError{};
  // Looked at before opening, since opening some devices does something;
  // looked at again on the open file, which may not be what stat saw.
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) {
    fail_read(error, ReadFault::CannotOpen, std::strerror(errno));
    return nullptr;
  }
  if (refuse_kind(info.st_mode, error)) return nullptr;
  // O_NONBLOCK: a FIFO put in its place opens at once, without a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    fail_read(error, ReadFault::CannotOpen, std::strerror(errno));
    return nullptr;
  }
  if (::fstat(fd, &info) != 0 || refuse_kind(info.st_mode, error)) {
    // None here means that fstat itself failed: the fault was cleared on entry, and refuse_kind
    // would have set it.
    if (error && error->fault == ReadFault::None) *error = ReadError{ReadFault::CannotOpen, std::strerror(errno)};
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  // On success the stream owns the descriptor and fclose closes both; only when fdopen fails is
  // the descriptor closed separately.
  if (!file) {
    fail_read(error, ReadFault::CannotOpen, std::strerror(errno));
    ::close(fd);
  }
  return file;
}

bool read_regular(const std::string& path, size_t max_bytes, std::string& content, ReadError* error) {
  std::FILE* file = open_regular(path, error);
  if (!file) return false;
  const std::string too_large = "it is larger than " + size_text(max_bytes);
  struct stat info{};
  if (::fstat(::fileno(file), &info) == 0 && static_cast<uintmax_t>(info.st_size) > max_bytes) {
    std::fclose(file);
    return fail_read(error, ReadFault::TooLarge, too_large);
  }
  std::string text;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // text never grows past max_bytes, so the subtraction cannot wrap. With a limit of 100000, a
    // first read of 65536 bytes leaves 34464, and a second read of 34465 is refused.
    if (got > max_bytes - text.size()) {
      std::fclose(file);
      return fail_read(error, ReadFault::TooLarge, too_large);
    }
    text.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int why = errno;
  std::fclose(file);
  if (failed) return fail_read(error, ReadFault::ReadFailed, std::strerror(why));
  // The caller's string is touched only here, so a failed read leaves it as it was.
  content = std::move(text);
  return true;
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open(const std::string& path, std::string* error) {
  discard();
  if (path.empty()) return fail(error, std::strerror(ENOENT));
  std::string target = path;
  bool replacing = false;
  mode_t mode = 0;
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail(error, directory_reason());
    if (!S_ISREG(info.st_mode)) return fail(error, kNotRegular);
    // A file its owner keeps from writing is not replaced behind its back.
    if (::access(path.c_str(), W_OK) != 0) return fail(error, std::strerror(errno));
    replacing = true;
    // Only the nine permission bits carry over. fchmod sets them after creation, since the mode
    // given to open is cut by the umask.
    mode = info.st_mode & 0777;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  } else if (errno != ENOENT) {
    return fail(error, std::strerror(errno));
  }

  // dir keeps its slash and is empty for a bare name. For "/a/b.txt" in process 42 with serial 0,
  // dir is "/a/" and the candidate is "/a/.b.txt.part-42-0".
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 64) base.resize(64);  // the suffix must still fit a 255-byte name
  // Shared by all objects in the process, while the process id keeps two programs apart. If a name
  // is taken all the same, EEXIST leads to the next number.
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = dir + "." + base + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(error, std::strerror(errno));
    }
    if (replacing) ::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      const int why = errno;
      ::close(fd);
      ::unlink(candidate.c_str());
      return fail(error, std::strerror(why));
    }
    target_ = std::move(target);
    temporary_ = std::move(candidate);
    return true;
  }
  return fail(error, "no free temporary name beside it");
}

bool ReplacingFile::commit(std::string* error) {
  if (!file_) return fail(error, "it was not opened");
  // Taken out of the object at once, so that a later discard cannot close the stream twice.
  std::FILE* file = std::exchange(file_, nullptr);
  std::string why;
  errno = 0;
  // The first failure is the one reported. fsync comes before the rename so that the new content
  // is on disk before the old name leads to it; EINVAL is let pass, as it means that this kind of
  // descriptor cannot be synced.
  if (std::fflush(file) != 0)
    why = std::strerror(errno);
  else if (std::ferror(file))
    why = "a write failed";
  else if (::fsync(::fileno(file)) != 0 && errno != EINVAL)
    why = std::strerror(errno);
  if (std::fclose(file) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  target_.clear();
  return why.empty() || fail(error, why);
}

void ReplacingFile::discard() {
  if (file_) std::fclose(std::exchange(file_, nullptr));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  target_.clear();
}

bool save_file(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string* error) {
  ReplacingFile file;
  if (!file.open(path, error)) return false;
  // Zeroed so that a value left from earlier is not reported as the cause when write fails.
  errno = 0;
  if (!write(file.stream())) {
    const bool stream_failed = std::ferror(file.stream()) != 0;
    const int why = errno;
    file.discard();
    return fail(error, stream_failed && why != 0 ? std::strerror(why) : "not everything was written");
  }
  return file.commit(error);
}

// The limit counts input bytes; the result may be longer, since an escape takes up to four
// characters. For the bytes 61 C3 A9 and a limit of 2, the byte at index 2 is a continuation byte,
// so shown drops to 1 and the result is "a...".
std::string excerpt(std::string_view text, size_t max_bytes) {
  size_t shown = std::min(text.size(), max_bytes);
  // Back to the first byte of a UTF-8 character cut in two (at most three
  // bytes back: anything longer is not UTF-8).
  for (int back = 0; back < 3 && shown > 0 && shown < text.size() &&
                     (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80;
       ++back)
    --shown;
  std::string out;
  for (size_t i = 0; i < shown; ++i) {
    // With a signed char, bytes from 0x80 up would be negative, count as below 0x20 and be
    // escaped.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  if (shown < text.size()) out += "...";
  return out;
}

std::string host_path(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace util
