// The phase marks of a revolution's staged pulses, a block of them at a time.
#include "stream/turn_marks.h"

#include <bit>
#include <cstring>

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
#define VEXAL_MARK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VEXAL_MARK_CLONES
#endif

VEXAL_MARK_CLONES
bool compute_marks(Staging& st, double d) {
  const double inv = 1.0 / d;
  // The product with 1 / d lies within 3 units of the last place of the rounded quotient.
  // Where moving it by 4 to 8 units either way leaves its Single unchanged, so does rounding
  // the quotient; elsewhere the quotient itself is taken.
  constexpr double kUp = 1 + 0x1p-50, kDown = 1 - 0x1p-50;
  const uint32_t start = st.start;
  bool later = true;
  for (uint32_t r = 0; r < st.sens; ++r) {
    const uint32_t* __restrict in = st.row[r];
    uint32_t* __restrict out = st.marks + size_t(r) * st.blades;
    const uint32_t n = st.filled(r);
    int unsure = 0;
    uint32_t early = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t o = in[i] - start;
      early |= uint32_t(o - 1 >= 0xFEFFFFFFu);
      const double q = as_double(o) * inv;
      unsure |= float(q * kUp) != float(q * kDown);
      out[i] = mark_bytes(scaled(float(q)));
    }
    later &= early == 0;
    if (!unsure) continue;
    for (uint32_t i = 0; i < n; ++i) {
      const double x = as_double(in[i] - start), q = x * inv;
      if (float(q * kUp) != float(q * kDown)) out[i] = mark_bytes(scaled(float(x / d)));
    }
  }
  return later;
}

namespace {

inline bool within(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {
  uint32_t hit = 0;
  for (uint32_t i = 0; i < n; ++i) hit |= uint32_t(v[i] - low <= width);
  return hit != 0;
}

}  // namespace

VEXAL_MARK_CLONES
bool any_within(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {
  return within(v, n, low, width);
}

VEXAL_MARK_CLONES
bool any_in_rows(const uint32_t* words, uint32_t rows, uint32_t shift, uint32_t low, uint32_t width) {
  bool hit = false;
  for (uint32_t r = 0; r < rows; ++r) {
    const uint32_t* v = words + (size_t(r) << shift);
    hit |= within(v + 1, v[0], low, width);
  }
  return hit;
}

namespace {

// Marks from b on, four a step as a 12-byte piece of two 64-bit words (a mark word's fourth
// byte is 0), the rest one by one, writing nothing past the m-th mark.
inline void pack_from(const uint32_t* w, unsigned char* row, uint32_t b, uint32_t m) {
  for (; b + 4 <= m; b += 4) {
    uint64_t lo, hi;
    std::memcpy(&lo, w + b, 8);
    std::memcpy(&hi, w + b + 2, 8);
    const uint64_t first = (lo & 0xFFFFFF) | (lo >> 8 & 0xFFFFFF000000) | hi << 48;
    const uint32_t last = uint32_t(hi >> 16 & 0xFF) | uint32_t(hi >> 24);
    std::memcpy(row + 3 * size_t(b), &first, 8);
    std::memcpy(row + 3 * size_t(b) + 8, &last, 4);
  }
  for (; b < m; ++b) std::memcpy(row + 3 * size_t(b), w + b, 3);
}

}  // namespace

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__)
// Where the processor shuffles bytes, four marks a step as one shuffle and a 16-byte store
// whose last 4 bytes fall on the next marks.
__attribute__((target("avx2"))) void pack_wide(const uint32_t* w, unsigned char* row, uint32_t m) {
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  const Bytes pick = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0};
  uint32_t b = 0;
  for (; b + 10 <= m; b += 8) {  // two at a time while 3b + 28 <= 3m
    Bytes v, u;
    std::memcpy(&v, w + b, 16);
    std::memcpy(&u, w + b + 4, 16);
    v = __builtin_shuffle(v, pick);
    u = __builtin_shuffle(u, pick);
    std::memcpy(row + 3 * size_t(b), &v, 16);
    std::memcpy(row + 3 * size_t(b) + 12, &u, 16);
  }
  for (; b + 6 <= m; b += 4) {  // 3b + 16 <= 3m
    Bytes v;
    std::memcpy(&v, w + b, 16);
    v = __builtin_shuffle(v, pick);
    std::memcpy(row + 3 * size_t(b), &v, 16);
  }
  pack_from(w, row, b, m);
}

__attribute__((target("default"))) void pack_wide(const uint32_t* w, unsigned char* row, uint32_t m) {
  pack_from(w, row, 0, m);
}

// The loader's choice of the two is made where both are seen.
void pack_marks(const uint32_t* w, unsigned char* row, uint32_t m) { pack_wide(w, row, m); }
#else
void pack_marks(const uint32_t* w, unsigned char* row, uint32_t m) { pack_from(w, row, 0, m); }
#endif

}  // namespace vexal::stream
