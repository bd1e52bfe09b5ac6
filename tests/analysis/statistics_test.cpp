// Extremes, means, deviations and correlation of series.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "vexal/vexal.h"

namespace {

using Series = std::vector<float>;

TEST(RunMinMaxMv, ExtremesMeanAndSampleDeviation) {
  struct Case {
    Series d;
    uint32_t n;
    float min, max;
    int32_t iMin, iMax;
  } cases[] = {
      {{2, 5, 5, 1, 1}, 5, 1, 5, 3, 1},
      {{1, 5, 0, 5, 0}, 5, 0, 5, 2, 1},
      {{0.1f, 0.2f, 0.3f, 1e6f}, 4, 0.1f, 1e6f, 0, 3},
  };
  for (auto& k : cases) {
    float mn, mx, mean;
    int32_t iMin, iMax;
    const float sd = RunMinMaxMv(k.d.data(), k.n, mn, mx, mean, iMin, iMax);
    EXPECT_EQ(mn, k.min);
    EXPECT_EQ(mx, k.max);
    EXPECT_EQ(iMin, k.iMin);
    EXPECT_EQ(iMax, k.iMax);
    // The rules: Double sum, Single mean, squares about that Single mean in Double.
    double sum = 0, ss = 0;
    for (uint32_t i = 0; i < k.n; ++i) sum += k.d[i];
    const float want_mean = float(sum / k.n);
    for (uint32_t i = 0; i < k.n; ++i) ss += (double(k.d[i]) - want_mean) * (double(k.d[i]) - want_mean);
    EXPECT_EQ(mean, want_mean);
    EXPECT_EQ(sd, float(std::sqrt(ss / (k.n - 1))));
  }
}

TEST(RunMinMaxMv, OneSampleOrNone) {
  const float d[] = {7, 100};
  // An empty series is not read: a null address, or one past the end of the caller's samples
  // (the sanitizer build catches a read there).
  const std::vector<float> none;
  const float* const empty[] = {nullptr, none.data(), d + 2};
  struct Case {
    const float* d;
    uint32_t n;
    float extreme;
  } cases[] = {{d, 1, 7}, {empty[0], 0, 0}, {empty[1], 0, 0}, {empty[2], 0, 0}};
  for (const Case& k : cases) {
    float mn = -1, mx = -1, mean = 9;
    int32_t iMin = 5, iMax = 5;
    EXPECT_EQ(RunMinMaxMv(k.d, k.n, mn, mx, mean, iMin, iMax), 0) << k.n;
    EXPECT_EQ(mn, k.extreme);
    EXPECT_EQ(mx, k.extreme);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(iMin, 0);
    EXPECT_EQ(iMax, 0);
  }
}

TEST(SeriesArithmetic, DeviationsDifferencesAndScaling) {
  const Series a = {1, -2, 3.5f}, b = {4, -1, 3.5f};
  Series out(3);
  RunDeviation(a.data(), 3, 0.5f, out.data());
  EXPECT_EQ(out, (Series{0.5f, -2.5f, 3}));
  RundDeviation(a.data(), b.data(), 3, out.data());
  EXPECT_EQ(out, (Series{3, 1, 0}));
  Multipl_by_const(a.data(), out.data(), 3, 0.1);
  EXPECT_EQ(out, (Series{float(0.1 * 1), float(0.1 * -2), float(0.1 * 3.5)}));
  // In place, and only the first n entries.
  Series c = {1, 2, 3};
  Multipl_by_const(c.data(), c.data(), 2, -2);
  EXPECT_EQ(c, (Series{-2, -4, 3}));
  EXPECT_THROW(Multipl_by_const(a.data(), out.data(), 3, 1e39), vexal::Overflow);
}

TEST(CheckOrdBlade, UncentredCorrelation) {
  struct Case {
    const char* what;
    Series a, b;
    double tolerance, coefficient;
    bool flag;
  } cases[] = {
      {"all zero", {0, 0, 0}, {0, 0, 0}, 0.01, 1000000, true},
      {"one side zero", {1, 2, 3}, {0, 0, 0}, 0.01, 1000000, true},
      {"proportional", {1, 2, 3}, {2, 4, 6}, 0.01, 1, true},
      {"opposite", {1, 2, 3}, {-1, -2, -3}, 0.01, -1, true},
      {"orthogonal", {1, 0}, {0, 1}, 0.01, 0, false},
      {"uncentred: offset profiles still correlate", {10, 11}, {11, 10}, 0.01, 220.0 / 221.0, true},
      {"tolerance is strict", {1, 0}, {3, 0}, 0, 1, false},
  };
  for (auto& k : cases) {
    double c = 0;
    bool flag = !k.flag;
    CheckOrdBlade(k.a.data(), k.b.data(), uint32_t(k.a.size()), 0, k.tolerance, c, flag);
    EXPECT_NEAR(c, k.coefficient, 1e-12) << k.what;
    EXPECT_EQ(flag, k.flag) << k.what;
  }
  double c = 0;
  bool flag = false;
  CheckOrdBlade(nullptr, nullptr, 0, 0, 0.5, c, flag);
  EXPECT_EQ(c, 1000000);
  EXPECT_TRUE(flag);
}

TEST(SortByIndex, OrdersTheSeriesAddressesByKeys) {
  float A[1], B[1], C[1], D[1];
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<float*> want;
  } cases[] = {
      {{3, 1, 2}, {B, C, A}},
      {{2, 1, 1}, {B, C, A}},
      {{2, 2, 1}, {C, B, A}},  // equal keys come out as the exchanges leave them
      {{1, 2, 3}, {A, B, C}},
  };
  for (auto& k : cases) {
    std::vector<float*> list = {A, B, C, D};
    const auto keys = k.keys;
    SortByIndex(list.data(), 3, keys.data(), int32_t(keys.size()) - 1, 3);
    EXPECT_EQ(std::vector<float*>(list.begin(), list.begin() + 3), k.want);
    EXPECT_EQ(list[3], D);
    EXPECT_EQ(keys, k.keys);
  }
  std::vector<float*> list = {A, B, C};
  const uint16_t keys[] = {3, 2, 1};
  EXPECT_THROW(SortByIndex(list.data(), 2, keys, 1, 3), vexal::RangeError);  // fewer keys than n
  EXPECT_EQ(list, (std::vector<float*>{A, B, C}));
  EXPECT_THROW(SortByIndex(list.data(), 1, keys, 2, 3), vexal::RangeError);  // fewer series than n
}

TEST(RejectMeanData, RemovesTheLeastSquaresParabolaWithSingleRounding) {
  struct Case {
    const char* what;
    double x0, step, noise;
  } cases[] = {
      {"exact parabola over rpm", 2000, 5, 0},
      {"scattered over rpm", 2000, 5, 0.3},
      {"scattered over seconds", 0, 60, 0.3},
  };
  for (auto& k : cases) {
    const uint32_t n = 201;
    Series x(n), y(n), fit(n);
    for (uint32_t i = 0; i < n; ++i) {
      x[i] = float(k.x0 + k.step * i);
      const double t = (i - 100.0) / 100.0;
      y[i] = float(5 + 2 * t - 3 * t * t + k.noise * std::sin(7.0 * i));
    }
    const Series y0 = y;
    RejectMeanData(x.data(), y.data(), fit.data(), n);
    // The fit is the parabola through the scatter: its residuals are orthogonal to 1, x and x^2.
    double s0 = 0, s1 = 0, s2 = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const double t = (i - 100.0) / 100.0;
      // The residual is the stored Single of y - (the stored Single fit).
      ASSERT_EQ(y[i], float(double(y0[i]) - double(fit[i]))) << k.what << " at " << i;
      if (k.noise == 0) {
        ASSERT_NEAR(fit[i], y0[i], 4e-6) << k.what << " at " << i;
      }
      s0 += y[i], s1 += y[i] * t, s2 += y[i] * t * t;
    }
    EXPECT_NEAR(s0, 0, 1e-4) << k.what;
    EXPECT_NEAR(s1, 0, 1e-4) << k.what;
    EXPECT_NEAR(s2, 0, 1e-4) << k.what;

    Series back(n);
    AddMeanData(y.data(), back.data(), fit.data(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_NEAR(back[i], y0[i], 1e-6) << k.what << " at " << i;
  }
}

TEST(RejectMeanData, TooFewPointsForAParabolaLeaveZeroResiduals) {
  for (uint32_t n : {1u, 2u}) {
    Series x = {3000, 3010}, y = {2, 5}, fit = {-1, -1};
    RejectMeanData(x.data(), y.data(), fit.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      EXPECT_NEAR(fit[i], i == 0 ? 2 : 5, 1e-5) << n;
      EXPECT_NEAR(y[i], 0, 1e-5) << n;
    }
  }
}

TEST(SeriesIndexes, ABufferBeyondTheDeclaredBoundIsARangeError) {
  const uint32_t n = 1000002;
  Series a(n, 1), b(n, 1), c(n, 1);
  float mn, mx, mean, change;
  int32_t i0, i1;
  double coef, sum = 0;
  bool flag;
  TZone* zones = nullptr;
  int32_t zcount = 0;
  const std::function<void()> calls[] = {
      [&] { RejectOutlyingData(a.data(), n, 2, 0, 1); },
      [&] { RejectOutlyingDataExt(a.data(), n, 0, 1, 5, zones, zcount); },
      [&] { RejectMeanData(a.data(), b.data(), c.data(), n); },
      [&] { AddMeanData(a.data(), b.data(), c.data(), n); },
      [&] { RunMinMaxMv(a.data(), n, mn, mx, mean, i0, i1); },
      [&] { RunDeviation(a.data(), n, 0, b.data()); },
      [&] { RundDeviation(a.data(), b.data(), n, c.data()); },
      [&] { CheckOrdBlade(a.data(), b.data(), n, 0, 0, coef, flag); },
      [&] { Multipl_by_const(a.data(), b.data(), n, 2); },
      [&] { RundS(a.data(), nullptr, n, change, sum); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) EXPECT_THROW(calls[i](), vexal::RangeError) << i;
  vexal::ReleaseZones(zones);
}

}  // namespace
