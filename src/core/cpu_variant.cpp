// Picking the processor variant of the vectorised passes.
#include "core/cpu_variant.h"

#include <cstdlib>
#include <cstring>

namespace vexal::cpu {

namespace {

constexpr const char* kNames[kVariants] = {"plain", "avx2", "avx512"};

Variant detect() {
#ifdef VEXAL_CPU_VARIANTS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("bmi2"))
    return Variant::kAvx512;
  if (__builtin_cpu_supports("avx2")) return Variant::kAvx2;
#endif
  return Variant::kPlain;
}

}  // namespace

const char* name(Variant v) { return kNames[uint8_t(v) < kVariants ? uint8_t(v) : 0]; }

Variant widest() {
  static const Variant v = detect();
  return v;
}

Variant pick(const char* request, Variant top) {
  if (!request) return top;
  for (uint8_t i = 0; i < kVariants; ++i)
    if (std::strcmp(request, kNames[i]) == 0) return i < uint8_t(top) ? Variant(i) : top;
  return top;
}

Variant chosen() {
  static const Variant v = pick(std::getenv("VEXAL_CPU"), widest());
  return v;
}

}  // namespace vexal::cpu
