/*
 * Ignores SIGXFSZ before lowering the soft RLIMIT_FSIZE, and keeps the old values of both. The
 * destructor puts them back in the opposite order, the limit first, so the old signal action is
 * not back while the low limit still holds.
 */
#include "tests/support/file_size_limit.h"

#include <stdexcept>

namespace pc::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGXFSZ, &ignore, &old_action_) != 0) throw std::runtime_error("cannot ignore SIGXFSZ");
  if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) throw std::runtime_error("cannot read RLIMIT_FSIZE");
  // Only the soft limit: it can be raised again without privilege.
  rlimit lowered = old_limit_;
  lowered.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("cannot lower RLIMIT_FSIZE");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_limit_);
  ::sigaction(SIGXFSZ, &old_action_, nullptr);
}

}  // namespace pc::testing
