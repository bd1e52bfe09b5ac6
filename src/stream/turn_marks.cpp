// The phase marks of a revolution's staged pulses, written into the turn four or eight at a time.
#include "stream/turn_marks.h"

#include <bit>
#include <cstring>

#include "core/cpu_variant.h"

namespace vexal::stream {

namespace {

// The product q = x * (1 / d) lies within 3 units of the last place of the rounded quotient
// x / d. Its Single is that of the quotient unless the 29 bits below a Single's precision lie
// within 8 units of half-way (or the quotient's binade differs, which only happens next to a
// Single both round to): only then is the quotient itself taken.
constexpr uint32_t kBelowSingle = 0x1FFFFFFF, kNearHalf = 0x10000000 - 8;
inline bool unsure(double q) {
  return (uint32_t(std::bit_cast<uint64_t>(q)) & kBelowSingle) - kNearHalf < 16;
}

// The mark of a fraction (never a NaN) by the phase-mark rule: clamped to [0, 1], then
// trunc(x * (2^24 - 1)), computed in a Double. The clamps compare the bit patterns as
// integers, which orders non-negative Singles as their values and puts -0 and negative ones
// below 0.
inline int32_t clamp_bits(int32_t b) {
  b = b > 0 ? b : 0;
  return b < 0x3F800000 ? b : 0x3F800000;
}
inline uint32_t scaled(float x) {
  return uint32_t(int32_t(double(std::bit_cast<float>(clamp_bits(std::bit_cast<int32_t>(x)))) * 16777215.0));
}

// An unsigned 32-bit value as a Double through the signed conversion, which vectorises.
inline double as_double(uint32_t v) { return double(int32_t(v ^ 0x80000000u)) + 2147483648.0; }

// The 24-bit value of the mark of offset o.
inline uint32_t mark_value(uint32_t o, double d, double inv) {
  const double x = as_double(o), q = x * inv;
  return scaled(float(unsure(q) ? x / d : q));
}

// A mark's 3 bytes in memory: the value's middle, high and low byte.
inline void put_mark(unsigned char* at, uint32_t v) {
  static_assert(std::endian::native == std::endian::little && sizeof(TPhMrk) == 3);
  const uint32_t w = (v >> 8) | (v & 0xFF) << 16;
  std::memcpy(at, &w, 3);
}

// W lanes in the compilers' vector types (4 or 8): the arithmetic above lane by lane, in
// registers of W Doubles, the widest a processor variant has.
template <int W>
struct Lanes {
  typedef uint32_t U __attribute__((vector_size(4 * W)));
  typedef int32_t I __attribute__((vector_size(4 * W)));
  typedef float F __attribute__((vector_size(4 * W)));
  typedef double D __attribute__((vector_size(8 * W)));
  typedef int64_t Q __attribute__((vector_size(8 * W)));  // the bits of the Doubles
  typedef int32_t H __attribute__((vector_size(8 * W)));  // the same as 32-bit halves
  typedef unsigned char B __attribute__((vector_size(4 * W)));
};

// The values of W offsets; lanes whose product does not settle the rounding are set in unsure
// (and take a wrong value here). For a clamped x, trunc(x * (2^24 - 1)) is
// max(ceil(x * 2^24) - 1, 0): x * 2^24 is exact, and its fraction, where it has one, is at
// least 2^-k for k fraction bits while x is below 2^-k. The ceiling is the truncation, plus 1
// where that fell short. Single conversions only, which processors run more of than Double
// ones. Vectors pass by reference: their passing by value would depend on the processor
// variant.
template <int W>
[[gnu::always_inline]] inline void values(const typename Lanes<W>::U& o, double inv,
                                          typename Lanes<W>::H& unsure, typename Lanes<W>::U& v) {
  using L = Lanes<W>;
  using I = typename L::I;
  using F = typename L::F;
  using D = typename L::D;
  using H = typename L::H;
  const D x = __builtin_convertvector(I(o ^ 0x80000000u), D) + 2147483648.0;
  const D q = x * inv;
  // The 29 low bits of each Double as the low halves, the high halves 0, which is never near
  // half-way: 32-bit lanes throughout. Less kNearHalf, a lane is below 16 where no bit from 4 to
  // 28 is set (a negative one has bit 28), a test every variant has as an and and a compare.
  const H low = H(typename L::Q(q) & int64_t(kBelowSingle));
  if constexpr (sizeof(H) == 64) {
    unsure |= ((low - int32_t(kNearHalf)) & 0x1FFFFFF0) == 0;
  } else {
    // In halves of four lanes: a compare wider than the processor's registers would be spelt
    // out lane by lane.
    using Half = typename Lanes<4>::I;
    Half part[2], seen[2];
    std::memcpy(part, &low, sizeof part);
    std::memcpy(seen, &unsure, sizeof seen);
    for (int h = 0; h < 2; ++h) seen[h] |= ((part[h] - int32_t(kNearHalf)) & 0x1FFFFFF0) == 0;
    std::memcpy(&unsure, seen, sizeof seen);
  }
  I b = I(__builtin_convertvector(q, F));
  b &= b > 0;
  const I one = I{} + 0x3F800000;
  const I below = b < one;
  b = (b & below) | (one & ~below);
  const F scaled = F(b) * 16777216.0f;
  I n = __builtin_convertvector(scaled, I);
  n -= __builtin_convertvector(n, F) < scaled;  // true lanes are -1
  n -= 1;
  v = typename L::U(n & (n > 0));
}

// The 3W bytes of W mark values: one byte shuffle where the processor has one (GCC's builtin),
// else lane by lane.
template <int W, bool kShuffle>
[[gnu::always_inline]] inline void put(unsigned char* at, const typename Lanes<W>::U& v) {
#if defined(__GNUC__) && !defined(__clang__)
  if constexpr (kShuffle) {
    using B = typename Lanes<W>::B;
    B pick = {};
    for (int k = 0; k < W; ++k) {
      pick[3 * k] = uint8_t(4 * k + 1);
      pick[3 * k + 1] = uint8_t(4 * k + 2);
      pick[3 * k + 2] = uint8_t(4 * k);
    }
    const B bytes = __builtin_shuffle(B(v), pick);
    // The 3W bytes as two stores: the first 2W bytes, then W more.
    typedef unsigned char First __attribute__((vector_size(2 * W)));
    typedef unsigned char Second __attribute__((vector_size(W)));
    First first;
    Second second;
    std::memcpy(&first, &bytes, sizeof first);
    std::memcpy(&second, reinterpret_cast<const unsigned char*>(&bytes) + 2 * W, sizeof second);
    std::memcpy(at, &first, sizeof first);
    std::memcpy(at + 2 * W, &second, sizeof second);
    return;
  }
#endif
  // Four marks a step as three 32-bit words.
  uint32_t w[W];
  std::memcpy(w, &v, sizeof w);
  for (int k = 0; k < W; k += 4) {
    uint32_t m[4];
    for (int i = 0; i < 4; ++i) m[i] = (w[k + i] >> 8) | (w[k + i] & 0xFF) << 16;  // as put_mark
    const uint32_t out[3] = {m[0] | m[1] << 24, m[1] >> 8 | m[2] << 16, m[2] >> 16 | m[3] << 8};
    std::memcpy(at + 3 * k, out, sizeof out);
  }
}

// The n marks of a row from its staged values. W at a time; the last W overlap the ones
// before where n is no multiple of W, which writes the same bytes again.
template <int W, bool kShuffle>
[[gnu::always_inline]] inline void mark_row(const uint32_t* in, uint32_t n, uint32_t start, double d,
                                            double inv, unsigned char* row) {
  using L = Lanes<W>;
  if (n < uint32_t(W)) {
    for (uint32_t i = 0; i < n; ++i) put_mark(row + 3 * i, mark_value(in[i] - start, d, inv));
    return;
  }
  typename L::H unsure = {};
  const auto at = [&](uint32_t i) {
    typename L::U o, v;
    std::memcpy(&o, in + i, sizeof o);
    o -= start;
    values<W>(o, inv, unsure, v);
    put<W, kShuffle>(row + 3 * i, v);
  };
  for (uint32_t i = 0; i < n - W; i += W) at(i);
  at(n - W);
  uint64_t lanes[W];  // the 2W lanes of unsure in pairs
  std::memcpy(lanes, &unsure, sizeof lanes);
  uint64_t any = 0;
  for (uint64_t l : lanes) any |= l;
  if (any == 0) return;
  for (uint32_t i = 0; i < n; ++i) put_mark(row + 3 * i, mark_value(in[i] - start, d, inv));
}

template <int W, bool kShuffle>
[[gnu::always_inline]] inline void place(TTurn& t, const Staging& st, double d) {
  const double inv = d != 0 ? 1.0 / d : 0;  // a turn without a duration stages nothing
  const uint32_t blades = st.blades;
  for (uint32_t n = 0; n < st.sens; ++n) {
    t.ChIsBad[n] = st.cnt[n] != blades;
    if (blades == 0) continue;
    auto* row = reinterpret_cast<unsigned char*>(t.PhMark[n].data());
    const uint32_t m = st.filled(n);
    mark_row<W, kShuffle>(st.row[n], m, st.start, d, inv, row);
    if (m < blades) std::memset(row + 3 * size_t(m), 0, 3 * size_t(blades - m));
  }
}

// Whether v - low <= width for some of the values of rows, each as its start and count: four
// at a time, the last four of a row overlapping the ones before. The unsigned compare is a
// signed one of values with the sign bit flipped, in registers of four, which every variant
// has (a compiler spells out wider or unsigned ones lane by lane where the processor lacks them).
template <class Row>
[[gnu::always_inline]] inline bool within_rows(uint32_t rows, Row row, uint32_t low, uint32_t width) {
  using L = Lanes<4>;
  L::I hit = {};
  uint32_t few = 0;
  const int32_t top = int32_t(width ^ 0x80000000u);
  for (uint32_t r = 0; r < rows; ++r) {
    const auto [v, n] = row(r);
    if (n < 4) {
      for (uint32_t i = 0; i < n; ++i) few |= uint32_t(v[i] - low <= width);
      continue;
    }
    const auto at = [&, v = v](uint32_t i) {
      L::U x;
      std::memcpy(&x, v + i, sizeof x);
      hit |= L::I((x - low) ^ 0x80000000u) <= top;
    };
    for (uint32_t i = 0; i < n - 4; i += 4) at(i);
    at(n - 4);
  }
  uint64_t lanes[2];
  std::memcpy(lanes, &hit, sizeof lanes);
  return (lanes[0] | lanes[1] | few) != 0;
}

struct Values {
  const uint32_t* v;
  uint32_t n;
};

// The passes of one processor variant: W lanes of marks, and the byte shuffle where the variant
// has one. The compiler builds each for the variant's instructions.
#define VEXAL_MARK_PASSES(suffix, target, W, shuffle)                                                  \
  target void place_##suffix(TTurn& t, const Staging& st, double d) { place<W, shuffle>(t, st, d); }   \
  target bool all_later_##suffix(const Staging& st, Order ord) {                                       \
    const auto row = [&](uint32_t r) { return Values{st.row[r], st.filled(r)}; };                      \
    return !within_rows(st.sens, row, ord.low, ord.rank(st.start));                                    \
  }                                                                                                    \
  target bool any_within_##suffix(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {       \
    return within_rows(                                                                                \
        1,                                                                                             \
        [=](uint32_t) {                                                                                \
          return Values{v, n};                                                                         \
        },                                                                                             \
        low, width);                                                                                   \
  }                                                                                                    \
  target bool any_in_rows_##suffix(const uint32_t* words, uint32_t rows, uint32_t shift, uint32_t low, \
                                   uint32_t width) {                                                   \
    const auto row = [=](uint32_t r) {                                                                 \
      const uint32_t* at = words + (size_t(r) << shift);                                               \
      return Values{at + 1, at[0]};                                                                    \
    };                                                                                                 \
    return within_rows(rows, row, low, width);                                                         \
  }

VEXAL_MARK_PASSES(plain, , 4, false)
#ifdef VEXAL_CPU_VARIANTS
VEXAL_MARK_PASSES(avx2, __attribute__((target("avx2"))), 4, true)
VEXAL_MARK_PASSES(avx512, __attribute__((target("arch=x86-64-v4"))), 8, true)
#endif
#undef VEXAL_MARK_PASSES

constexpr MarkPasses kPasses[cpu::kVariants] = {
    {place_plain, all_later_plain, any_within_plain, any_in_rows_plain},
#ifdef VEXAL_CPU_VARIANTS
    {place_avx2, all_later_avx2, any_within_avx2, any_in_rows_avx2},
    {place_avx512, all_later_avx512, any_within_avx512, any_in_rows_avx512},
#else
    {place_plain, all_later_plain, any_within_plain, any_in_rows_plain},
    {place_plain, all_later_plain, any_within_plain, any_in_rows_plain},
#endif
};

const MarkPasses& chosen_passes() {
  static const MarkPasses& p = kPasses[uint8_t(cpu::chosen())];
  return p;
}

}  // namespace

const MarkPasses& mark_passes(cpu::Variant v) { return kPasses[uint8_t(v) % cpu::kVariants]; }

void place_marks(TTurn& t, const Staging& st, double d) { chosen_passes().place(t, st, d); }

bool all_later(const Staging& st, Order ord) { return chosen_passes().all_later(st, ord); }

bool any_within(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {
  return chosen_passes().any_within(v, n, low, width);
}

bool any_in_rows(const uint32_t* words, uint32_t rows, uint32_t shift, uint32_t low, uint32_t width) {
  return chosen_passes().any_in_rows(words, rows, shift, low, width);
}

}  // namespace vexal::stream
