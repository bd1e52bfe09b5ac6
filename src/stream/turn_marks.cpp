// The phase marks of a revolution's staged pulses, a block of them at a time.
#include "stream/turn_marks.h"

#include <bit>

namespace vexal::stream {

namespace {

// The mark of a fraction (never a NaN) by the phase-mark rule: clamped to [0, 1], scaled by
// 2^24 - 1 (exact in a Double) and truncated. The clamps compare the bit patterns as integers,
// which orders non-negative Singles as their values and puts -0 and negative ones below 0:
// the compiler vectorises integer selections, not floating-point ones. The result fits an
// int32, whose conversion vectorises where an unsigned one does not.
inline uint32_t scaled(float x) {
  int32_t b = std::bit_cast<int32_t>(x);
  b = b > 0 ? b : 0;
  b = b < 0x3F800000 ? b : 0x3F800000;
  return uint32_t(int32_t(double(std::bit_cast<float>(b)) * 16777215.0));
}

// An unsigned 32-bit value as a Double through the signed conversion, which vectorises.
inline double as_double(uint32_t v) { return double(int32_t(v ^ 0x80000000u)) + 2147483648.0; }

}  // namespace

// Where the loader picks a function's variant by the processor, the marks take 4 Doubles a
// step where the processor has them; the arithmetic is the same either way.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void compute_marks(const uint32_t* __restrict in, uint32_t* __restrict out, uint32_t n, double d) {
  const double inv = 1.0 / d;
  // The product with 1 / d lies within 3 units of the last place of the rounded quotient.
  // Where moving it by 4 to 8 units either way leaves its Single unchanged, so does rounding
  // the quotient; elsewhere the quotient itself is taken.
  constexpr double kUp = 1 + 0x1p-50, kDown = 1 - 0x1p-50;
  int unsure = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const double q = as_double(in[i]) * inv;
    unsure |= float(q * kUp) != float(q * kDown);
    out[i] = mark_bytes(scaled(float(q)));
  }
  if (!unsure) return;
  for (uint32_t i = 0; i < n; ++i) {
    const double q = as_double(in[i]) * inv;
    if (float(q * kUp) != float(q * kDown)) out[i] = mark_bytes(scaled(float(as_double(in[i]) / d)));
  }
}

}  // namespace vexal::stream
