// The correlation and harmonic probes and the significant-harmonic search, against direct sums.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "vexal/vexal.h"

namespace {

std::vector<float> wiggly(int n) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = float(std::sin(0.7 * i) + (i % 5) * 0.3);
  return v;
}

TEST(CorrelationProbe, FindsTheCircularShift) {
  const int n = 32;
  std::vector<float> a = wiggly(n), b(n);
  for (int i = 0; i < n; ++i) b[size_t(i)] = a[size_t((i - 3 + n) % n)];
  const int L = 5;
  std::vector<double> c(2 * L + 1, -9);
  EXPECT_EQ(CorrelationProbe(a.data(), b.data(), n, c.data(), 2 * L, 0.0, L), 3);
  EXPECT_NEAR(c[3 + L], 1.0, 1e-12);
  for (int k = -L; k <= L; ++k)
    if (k != 3) {
      EXPECT_LT(c[size_t(k + L)], 0.99) << k;
    }
  // Identical series agree best without a shift.
  EXPECT_EQ(CorrelationProbe(a.data(), a.data(), n, c.data(), 2 * L, 0.0, L), 0);
}

TEST(CorrelationProbe, ConstantSeriesGivesZerosAndTheMarker) {
  std::vector<float> a = wiggly(20), flat(20, 2.0f);
  for (int L : {0, 3, 49, 50}) {
    std::vector<double> c(size_t(2 * L + 1), -9);
    EXPECT_EQ(CorrelationProbe(a.data(), flat.data(), 20, c.data(), 2 * L, 0.0, L), -L) << L;
    for (int k = 0; k <= 2 * L; ++k) {
      double want = (L == 50 && k == 0) ? 1000000.0 : 0.0;
      EXPECT_EQ(c[size_t(k)], want) << "L " << L << " slot " << k;
    }
  }
}

TEST(CorrelationProbe, ShiftsWrapOnSeriesShorterThanTheWindow) {
  const float a[] = {0, 1}, b[] = {1, 0};
  double c[7];
  // Even shifts pair a with its mirror, odd shifts with itself.
  EXPECT_EQ(CorrelationProbe(a, b, 2, c, 6, 0.0, 3), -3);
  for (int k = -3; k <= 3; ++k) EXPECT_DOUBLE_EQ(c[k + 3], (k % 2 == 0) ? -1.0 : 1.0) << k;
}

TEST(CorrelationProbe, Failures) {
  std::vector<float> a = wiggly(10);
  std::vector<double> c(103);
  EXPECT_THROW(CorrelationProbe(a.data(), a.data(), 10, c.data(), 102, 0.0, 51), vexal::RangeError);
  EXPECT_THROW(CorrelationProbe(a.data(), a.data(), 10, c.data(), 102, 0.0, -1), vexal::RangeError);
  EXPECT_THROW(CorrelationProbe(a.data(), a.data(), 10, c.data(), 5, 0.0, 3), vexal::RangeError);
  EXPECT_THROW(CorrelationProbe(a.data(), a.data(), 0, c.data(), 6, 0.0, 3), vexal::InvalidOp);
}

TEST(HarmonicProbe, PureCosineAndConstantDifference) {
  struct Case {
    int n, order;
  } cases[] = {{64, 3}, {22, 9}, {22, 2}, {9, 3}};
  for (auto c : cases) {
    std::vector<float> a(c.n), b(c.n, 1.0f);
    for (int i = 0; i < c.n; ++i)
      a[size_t(i)] = float(1.0 + std::cos(2 * std::numbers::pi * c.order * i / c.n));
    std::vector<double> s(c.n / 2 + 1, -1);
    EXPECT_EQ(HarmonicProbe(a.data(), b.data(), c.n, s.data()), c.order) << c.n;
    for (int k = 0; k < c.n / 2; ++k)
      EXPECT_NEAR(s[size_t(k)], k == c.order ? 0.5 : 0.0, 1e-6) << c.n << " " << k;
    EXPECT_EQ(s[size_t(c.n / 2)], -1);  // only n/2 components
  }

  std::vector<float> c(64, 2.5f), b(64, 1.0f);
  std::vector<double> s(32);
  EXPECT_EQ(HarmonicProbe(c.data(), b.data(), 64, s.data()), 0);
  EXPECT_NEAR(s[0], 1.5, 1e-12);
  EXPECT_NEAR(s[1], 0.0, 1e-9);
}

TEST(HarmonicProbe, OddCountAndEmptySeries) {
  const float a[] = {1, 2, 0, 4, 1, 3, 2}, b[7] = {};
  double s[4] = {-1, -1, -1, -1};
  HarmonicProbe(a, b, 7, s);
  EXPECT_NEAR(s[0], 13.0 / 7, 1e-12);
  EXPECT_GE(s[2], 0);
  EXPECT_EQ(s[3], -1);
  EXPECT_THROW(HarmonicProbe(a, b, 0, s), vexal::InvalidOp);
}

// The spectrum against the direct sums with their rotations, on random series of lengths that
// are powers of two and others (primes among them): every entry within 1e-9 of the largest.
TEST(HarmonicProbe, SpectrumOfTheDirectSums) {
  std::mt19937 gen(4);
  std::normal_distribution<float> v(0, 3);
  for (uint32_t n : {1u, 2u, 3u, 17u, 64u, 100u, 422u, 909u, 997u, 1024u, 3000u, 4099u}) {
    std::vector<float> a(n), b(n);
    for (uint32_t i = 0; i < n; ++i) {
      a[i] = v(gen) + float(std::sin(0.37 * i));
      b[i] = v(gen);
    }
    std::vector<double> got(n / 2 + 1, -1), want(n / 2);
    const int32_t top = HarmonicProbe(a.data(), b.data(), n, got.data());
    int32_t want_top = 0;
    double largest = 0;
    for (uint32_t k = 0; k < n / 2; ++k) {
      const double w = 2.0 * std::numbers::pi * double(k) / double(n), sw = std::sin(w), cw = std::cos(w);
      double S = 0, C = 0, sn = 0, cs = 1;
      for (uint32_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        S += d * sn;
        C += d * cs;
        const double s2 = sn * cw + cs * sw;
        cs = cs * cw - sn * sw;
        sn = s2;
      }
      want[k] = std::sqrt((S / n) * (S / n) + (C / n) * (C / n));
      if (want[k] > largest) largest = want[k], want_top = int32_t(k);
    }
    for (uint32_t k = 0; k < n / 2; ++k) ASSERT_NEAR(got[k], want[k], 1e-9 * largest) << n << " at " << k;
    EXPECT_EQ(got[n / 2], -1) << n;
    EXPECT_EQ(top, want_top) << n;
  }
}

TEST(SignificantHarm, PeakAgainstTheValueItDisplaced) {
  struct Case {
    std::vector<double> s;
    double want;
  } cases[] = {
      {{9, 9, 1, 2, 20}, 20},  // displaced 2
      {{9, 9, 10, 2, 20}, 2},  // displaced 10: 20 / 10
      {{9, 9, 0, 0, 0}, 0},
      {{9, 9}, 0},
  };
  for (auto& c : cases)
    EXPECT_DOUBLE_EQ(SignificantHarm(c.s.data(), int32_t(c.s.size()) - 1, uint16_t(c.s.size())), c.want);
  const double s[] = {9, 9, 1, 2, 20};
  EXPECT_THROW(SignificantHarm(s, 4, 6), vexal::RangeError);
}

}  // namespace
