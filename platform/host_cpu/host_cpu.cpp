#include "platform/host_cpu/host_cpu.h"

namespace pc {

namespace {

HostCpuFeatures probe() {
  HostCpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  // The compiler's probe asks cpuid and also whether the operating system
  // saves the vector registers (xgetbv), which cpuid alone does not tell.
  __builtin_cpu_init();
  f.avx2 = __builtin_cpu_supports("avx2");
  f.bmi1 = __builtin_cpu_supports("bmi");
  f.avx512f = __builtin_cpu_supports("avx512f");
  f.avx512bw = __builtin_cpu_supports("avx512bw");
  f.avx512vbmi = __builtin_cpu_supports("avx512vbmi");
#endif
  return f;
}

}  // namespace

const HostCpuFeatures& host_cpu_features() {
  static const HostCpuFeatures features = probe();
  return features;
}

}  // namespace pc
