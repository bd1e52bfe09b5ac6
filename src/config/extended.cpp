// Ten-byte extended floats to and from Doubles, rounding as the stored files expect.
#include "config/extended.h"

#include <bit>

#include "vexal/errors.h"

namespace vexal::cfg {

namespace {

constexpr uint64_t kIntBit = uint64_t(1) << 63;
constexpr uint64_t kFrac52 = (uint64_t(1) << 52) - 1;
constexpr int kExtBias = 16383, kDblBias = 1023;

Extended pack(bool neg, uint32_t exp, uint64_t mant) {
  Extended e;
  for (int i = 0; i < 8; ++i) e[i] = uint8_t(mant >> (8 * i));
  uint32_t se = exp | (neg ? 0x8000u : 0u);
  e[8] = uint8_t(se);
  e[9] = uint8_t(se >> 8);
  return e;
}

// m >> shift rounded to nearest even; shift may exceed 63.
uint64_t shift_round(uint64_t m, int shift) {
  if (shift == 0) return m;
  if (shift > 64) return 0;  // below half of the last place
  uint64_t q = shift == 64 ? 0 : m >> shift;
  uint64_t rem = shift == 64 ? m : m & ((uint64_t(1) << shift) - 1);
  uint64_t half = uint64_t(1) << (shift - 1);
  if (rem > half || (rem == half && (q & 1))) ++q;
  return q;
}

}  // namespace

Extended extended_from_double(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  bool neg = bits >> 63;
  uint32_t e = uint32_t(bits >> 52) & 0x7FF;
  uint64_t f = bits & kFrac52;
  if (e == 0x7FF) return pack(neg, 0x7FFF, kIntBit | (f << 11));
  if (e == 0) {
    if (f == 0) return pack(neg, 0, 0);
    int top = 63 - std::countl_zero(f);  // f = 1.x * 2^top in units of 2^-1074
    return pack(neg, uint32_t(kExtBias - 1074 + top), f << (63 - top));
  }
  return pack(neg, uint32_t(int(e) - kDblBias + kExtBias), kIntBit | (f << 11));
}

double extended_to_double(const Extended& x) {
  uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | x[i];
  uint32_t se = uint32_t(x[8]) | uint32_t(x[9]) << 8;
  uint64_t sign = uint64_t(se >> 15) << 63;
  int e = int(se & 0x7FFF);
  if (e == 0x7FFF) {
    if (!(m & kIntBit)) throw InvalidOp();
    uint64_t frac = (m << 1) >> 12;
    if ((m << 1) == 0) return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
    return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52) | frac | (uint64_t(1) << 51));
  }
  if (e != 0 && !(m & kIntBit)) throw InvalidOp();
  if (m == 0) return std::bit_cast<double>(sign);
  // Value = m * 2^(E - 63); a denormal (e = 0) has the exponent of e = 1.
  int E = (e == 0 ? 1 : e) - kExtBias;
  if (e == 0 || E < 1 - kDblBias) {
    // Below the normal range: a denormal in units of 2^-1074, or zero. Rounding up may
    // reach the smallest normal, which the bit pattern carries on its own.
    // Extended denormals lie so far below that they always round to zero.
    return std::bit_cast<double>(sign | shift_round(m, 11 + (1 - kDblBias - E)));
  }
  uint64_t q = shift_round(m, 11);
  if (q >> 53) {
    q >>= 1;
    ++E;
  }
  if (E > kDblBias) throw Overflow();
  return std::bit_cast<double>(sign | (uint64_t(E + kDblBias) << 52) | (q & kFrac52));
}

}  // namespace vexal::cfg
