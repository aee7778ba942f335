#pragma once
// Makes writes fail the way a full disk does, for root too (whom file
// permissions do not stop): while a FileSizeLimit lives, this process and the
// children it starts write no regular file past `bytes`. A write past it
// fails with EFBIG; SIGXFSZ, which would end the process, is ignored.

#include <signal.h>
#include <sys/resource.h>

namespace pc::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  struct sigaction old_action_{};
};

}  // namespace pc::testing
