#pragma once
// What the processor running this process offers the vector kernels. Each
// kernel lives in a file of its own beside its portable version and runs only
// where every extension its target attribute names is here.

namespace pc {

/// The instruction-set extensions of the host processor that the project's
/// vector kernels use, each true only where the processor has it and the
/// operating system keeps its registers.
struct HostCpuFeatures {
  /// 256-bit integer vectors.
  bool avx2 = false;
  /// Bit manipulation set 1 (tzcnt, blsr and the like).
  bool bmi1 = false;
  /// The 512-bit foundation.
  bool avx512f = false;
  /// 512-bit byte and word operations and 64-bit masks.
  bool avx512bw = false;
  /// 512-bit byte permutes across a register or two.
  bool avx512vbmi = false;
};

/// The host's features, probed on the first call and the same for the rest of
/// the process. All false on a processor other than x86.
const HostCpuFeatures& host_cpu_features();

}  // namespace pc
