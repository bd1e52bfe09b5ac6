// The processor variants of the library's vectorised passes: which one runs, picked once at
// first use from what the processor has, or forced by the environment variable VEXAL_CPU.
#pragma once
#include <cstdint>

namespace vexal::cpu {

// From the narrowest up. Every pass gives the same bits in every variant.
enum class Variant : uint8_t {
  kPlain,   // what every x86-64 processor (and every other target) runs
  kAvx2,    // 256-bit vectors
  kAvx512,  // x86-64-v4: 512-bit vectors with AVX-512 F, BW, CD, DQ and VL
};
inline constexpr int kVariants = 3;

// Whether this build has a variant beyond the plain one: GCC on x86-64 Linux. Elsewhere (the
// Windows DLL, other compilers) only the plain variant is built.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VEXAL_CPU_VARIANTS 1
inline constexpr bool kBuilt = true;
#else
inline constexpr bool kBuilt = false;
#endif

// The name VEXAL_CPU takes for a variant: "plain", "avx2", "avx512".
const char* name(Variant v);

// The widest variant the processor can run (of those this build has).
Variant widest();

// Whether the processor can run v (and this build has it).
inline bool runs(Variant v) { return uint8_t(v) <= uint8_t(widest()); }

// The variant of a request: the named one where the processor can run it, the widest it can
// below a named one it cannot, the widest when nothing or an unknown name is asked for.
Variant pick(const char* request, Variant widest);

// The variant in use: pick(VEXAL_CPU, widest()), taken once at first use.
Variant chosen();

}  // namespace vexal::cpu
