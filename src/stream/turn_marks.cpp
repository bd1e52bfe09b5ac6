// The phase marks of a revolution's staged pulses, written into the turn eight at a time.
#include "stream/turn_marks.h"

#include <bit>
#include <cstring>

namespace vexal::stream {

namespace {

// The product with 1 / d lies within 3 units of the last place of the rounded quotient. Where
// moving it by 4 to 8 units either way leaves its Single unchanged, so does rounding the
// quotient; elsewhere the quotient itself is taken.
constexpr double kUp = 1 + 0x1p-50, kDown = 1 - 0x1p-50;

// The mark of a fraction (never a NaN) by the phase-mark rule: clamped to [0, 1], scaled by
// 2^24 - 1 (exact in a Double) and truncated. The clamps compare the bit patterns as integers,
// which orders non-negative Singles as their values and puts -0 and negative ones below 0.
inline uint32_t scaled(float x) {
  int32_t b = std::bit_cast<int32_t>(x);
  b = b > 0 ? b : 0;
  b = b < 0x3F800000 ? b : 0x3F800000;
  return uint32_t(int32_t(double(std::bit_cast<float>(b)) * 16777215.0));
}

// An unsigned 32-bit value as a Double through the signed conversion, which vectorises.
inline double as_double(uint32_t v) { return double(int32_t(v ^ 0x80000000u)) + 2147483648.0; }

// The 24-bit value of the mark of offset o.
inline uint32_t mark_value(uint32_t o, double d, double inv) {
  const double x = as_double(o), q = x * inv;
  return scaled(float(float(q * kUp) != float(q * kDown) ? x / d : q));
}

// A mark's 3 bytes in memory: the value's middle, high and low byte.
inline void put_mark(unsigned char* at, uint32_t v) {
  static_assert(std::endian::native == std::endian::little && sizeof(TPhMrk) == 3);
  const uint32_t w = (v >> 8) | (v & 0xFF) << 16;
  std::memcpy(at, &w, 3);
}

// Eight lanes in the compilers' vector types: the arithmetic above lane by lane.
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef float F8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));

// The values of eight offsets; lanes whose product does not settle the rounding are set in
// unsure (and take a wrong value here). Vectors pass by reference: their passing by value
// would depend on the processor variant.
[[gnu::always_inline]] inline void values8(const U8& o, double inv, I8& unsure, U8& v) {
  const D8 x = __builtin_convertvector(I8(o ^ 0x80000000u), D8) + 2147483648.0;
  const D8 q = x * inv;
  unsure |= __builtin_convertvector(q * kUp, F8) != __builtin_convertvector(q * kDown, F8);
  I8 b = I8(__builtin_convertvector(q, F8));
  b &= b > 0;
  const I8 one = I8{} + 0x3F800000;
  const I8 below = b < one;
  b = (b & below) | (one & ~below);
  v = U8(__builtin_convertvector(__builtin_convertvector(F8(b), D8) * 16777215.0, I8));
}

// The 24 bytes of eight mark values: one byte shuffle where the processor has one (GCC's
// builtin), else lane by lane.
template <bool kShuffle>
[[gnu::always_inline]] inline void put8(unsigned char* at, const U8& v) {
#if defined(__GNUC__) && !defined(__clang__)
  if constexpr (kShuffle) {
    typedef unsigned char B32 __attribute__((vector_size(32)));
    typedef unsigned char B16 __attribute__((vector_size(16)));
    const B32 pick = {1,  2,  0,  5,  6,  4,  9,  10, 8, 13, 14, 12, 17, 18, 16, 21,
                      22, 20, 25, 26, 24, 29, 30, 28, 0, 0,  0,  0,  0,  0,  0,  0};
    const B32 bytes = __builtin_shuffle(B32(v), pick);
    B16 lo;
    uint64_t hi;
    std::memcpy(&lo, &bytes, 16);
    std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&bytes) + 16, 8);
    std::memcpy(at, &lo, 16);
    std::memcpy(at + 16, &hi, 8);
    return;
  }
#endif
  uint32_t w[8];
  std::memcpy(w, &v, sizeof w);
  for (int k = 0; k < 8; ++k) put_mark(at + 3 * k, w[k]);
}

// The n marks of a row from its staged values. Eight at a time; the last eight overlap the
// ones before where n is no multiple of 8, which writes the same bytes again.
template <bool kShuffle>
[[gnu::always_inline]] inline void mark_row(const uint32_t* in, uint32_t n, uint32_t start, double d,
                                            double inv, unsigned char* row) {
  if (n < 8) {
    for (uint32_t i = 0; i < n; ++i) put_mark(row + 3 * i, mark_value(in[i] - start, d, inv));
    return;
  }
  I8 unsure = {};
  const auto at = [&](uint32_t i) {
    U8 o, v;
    std::memcpy(&o, in + i, sizeof o);
    o -= start;
    values8(o, inv, unsure, v);
    put8<kShuffle>(row + 3 * i, v);
  };
  for (uint32_t i = 0; i < n - 8; i += 8) at(i);
  at(n - 8);
  uint64_t lanes[4];
  std::memcpy(lanes, &unsure, sizeof lanes);
  if ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) == 0) return;
  for (uint32_t i = 0; i < n; ++i) put_mark(row + 3 * i, mark_value(in[i] - start, d, inv));
}

template <bool kShuffle>
[[gnu::always_inline]] inline void place(TTurn& t, const Staging& st, double d) {
  const double inv = d != 0 ? 1.0 / d : 0;  // a turn without a duration stages nothing
  const uint32_t blades = st.blades;
  for (uint32_t n = 0; n < st.sens; ++n) {
    t.ChIsBad[n] = st.cnt[n] != blades;
    if (blades == 0) continue;
    auto* row = reinterpret_cast<unsigned char*>(t.PhMark[n].data());
    const uint32_t m = st.filled(n);
    mark_row<kShuffle>(st.row[n], m, st.start, d, inv, row);
    if (m < blades) std::memset(row + 3 * size_t(m), 0, 3 * size_t(blades - m));
  }
}

// Whether v - low <= width for some of the values of rows, each as its start and count:
// eight at a time, the last eight of a row overlapping the ones before.
template <class Row>
[[gnu::always_inline]] inline bool within_rows(uint32_t rows, Row row, uint32_t low, uint32_t width) {
  I8 hit = {};
  uint32_t few = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    const auto [v, n] = row(r);
    if (n < 8) {
      for (uint32_t i = 0; i < n; ++i) few |= uint32_t(v[i] - low <= width);
      continue;
    }
    const auto at = [&, v = v](uint32_t i) {
      U8 x;
      std::memcpy(&x, v + i, sizeof x);
      hit |= x - low <= width;
    };
    for (uint32_t i = 0; i < n - 8; i += 8) at(i);
    at(n - 8);
  }
  uint64_t lanes[4];
  std::memcpy(lanes, &hit, sizeof lanes);
  return (lanes[0] | lanes[1] | lanes[2] | lanes[3] | few) != 0;
}

struct Values {
  const uint32_t* v;
  uint32_t n;
};

}  // namespace

// Where the loader picks a function's variant by the processor, the passes take the widest
// vectors the processor has; the arithmetic is the same in every variant.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__)
#define VEXAL_MARK_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

__attribute__((target("arch=x86-64-v4"))) void place_wide(TTurn& t, const Staging& st, double d) {
  place<true>(t, st, d);
}
__attribute__((target("avx2"))) void place_wide(TTurn& t, const Staging& st, double d) {
  place<true>(t, st, d);
}
__attribute__((target("default"))) void place_wide(TTurn& t, const Staging& st, double d) {
  place<false>(t, st, d);
}

// The loader's choice of the three is made where all are seen.
void place_marks(TTurn& t, const Staging& st, double d) { place_wide(t, st, d); }
#else
#define VEXAL_MARK_CLONES
void place_marks(TTurn& t, const Staging& st, double d) { place<false>(t, st, d); }
#endif

VEXAL_MARK_CLONES
bool all_later(const Staging& st) {
  const auto row = [&](uint32_t r) { return Values{st.row[r], st.filled(r)}; };
  return !within_rows(st.sens, row, st.start - 16777216u, 16777216u);
}

VEXAL_MARK_CLONES
bool any_within(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {
  return within_rows(
      1,
      [=](uint32_t) {
        return Values{v, n};
      },
      low, width);
}

VEXAL_MARK_CLONES
bool any_in_rows(const uint32_t* words, uint32_t rows, uint32_t shift, uint32_t low, uint32_t width) {
  const auto row = [=](uint32_t r) {
    const uint32_t* at = words + (size_t(r) << shift);
    return Values{at + 1, at[0]};
  };
  return within_rows(rows, row, low, width);
}

}  // namespace vexal::stream
