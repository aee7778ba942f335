// The host's processor features as the kernels' dispatch sees them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/host_cpu/host_cpu.h"

namespace {

// The flags the kernel lists for the first processor in /proc/cpuinfo (it
// leaves out extensions whose registers the kernel does not keep): empty
// where there is no such file.
std::set<std::string> kernel_cpu_flags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}

TEST(HostCpu, FeaturesAgreeWithTheOperatingSystemsList) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "the features are those of x86 processors";
#endif
  const std::set<std::string> flags = kernel_cpu_flags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo to compare with";
  const pc::HostCpuFeatures& f = pc::host_cpu_features();
  const struct {
    const char* flag;
    bool probed;
  } cases[] = {{"avx2", f.avx2},
               {"bmi1", f.bmi1},
               {"avx512f", f.avx512f},
               {"avx512bw", f.avx512bw},
               {"avx512vbmi", f.avx512vbmi}};
  for (const auto& c : cases) EXPECT_EQ(c.probed, flags.count(c.flag) == 1) << c.flag;
}

}  // namespace
