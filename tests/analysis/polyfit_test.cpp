// Polynomial fits against a reference in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "analysis/polyfit.h"

namespace {

using vexal::analysis::PolyFit;

// Least-squares values by normal equations in long double on the centred, scaled abscissa: a
// reference with some ten more digits than the fit under test.
std::vector<long double> reference_fit(const std::vector<double>& x, const std::vector<double>& y,
                                       int order) {
  const int m = order + 1;
  long double lo = x[0], hi = x[0];
  for (double v : x) lo = std::min<long double>(lo, v), hi = std::max<long double>(hi, v);
  const long double c = (lo + hi) / 2, s = (hi - lo) / 2;
  std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0));
  for (size_t i = 0; i < x.size(); ++i) {
    const long double t = (x[i] - c) / s;
    std::vector<long double> p(m);
    p[0] = 1;
    for (int k = 1; k < m; ++k) p[k] = p[k - 1] * t;
    for (int r = 0; r < m; ++r) {
      for (int k = 0; k < m; ++k) a[r][k] += p[r] * p[k];
      a[r][m] += p[r] * y[i];
    }
  }
  for (int k = 0; k < m; ++k) {
    int piv = k;
    for (int r = k + 1; r < m; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[piv][k])) piv = r;
    std::swap(a[k], a[piv]);
    for (int r = k + 1; r < m; ++r) {
      const long double f = a[r][k] / a[k][k];
      for (int j = k; j <= m; ++j) a[r][j] -= f * a[k][j];
    }
  }
  std::vector<long double> coef(m);
  for (int k = m - 1; k >= 0; --k) {
    long double v = a[k][m];
    for (int j = k + 1; j < m; ++j) v -= a[k][j] * coef[j];
    coef[k] = v / a[k][k];
  }
  std::vector<long double> f(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const long double t = (x[i] - c) / s;
    long double v = 0;
    for (int k = m - 1; k >= 0; --k) v = v * t + coef[k];
    f[i] = v;
  }
  return f;
}

double lcg(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return double(state >> 8) / double(1u << 24);
}

TEST(PolyFit, ReproducesAnExactParabolaAtLargeAbscissae) {
  struct Case {
    const char* what;
    double x0, step, a, b, c;  // y = a + b (x - x0) + c (x - x0)^2, expanded in powers of x
  } cases[] = {
      {"rpm near 3,000", 2500, 5, 40, 0.02, -3e-5},
      {"rpm near 30,000", 29500, 5, 40, 0.02, -3e-5},
      {"seconds over ten hours", 0, 180, 1, 1e-4, 2e-9},
      {"seconds from hour 20", 72000, 90, 1, 1e-4, 2e-9},
  };
  for (const auto& k : cases) {
    std::vector<double> x, y;
    for (int i = 0; i < 200; ++i) {
      const double xi = k.x0 + k.step * i;
      // Powers of x itself, so that the fit has to cope with the large abscissa.
      const double c0 = k.a - k.b * k.x0 + k.c * k.x0 * k.x0, c1 = k.b - 2 * k.c * k.x0;
      x.push_back(xi);
      y.push_back(c0 + c1 * xi + k.c * xi * xi);
    }
    std::vector<double> f(x.size()), coef(3);
    double mse = -1;
    EXPECT_EQ(PolyFit(x.data(), y.data(), int32_t(x.size()), 2, f.data(), coef.data(), &mse),
              vexal::analysis::kAnalysisNoError);
    double scale = 0;
    for (double v : y) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(f[i], y[i], 1e-9 * scale) << k.what << " at " << i;
    EXPECT_LT(mse, 1e-16 * scale * scale) << k.what;
    EXPECT_NEAR(coef[2], k.c, 1e-6 * std::fabs(k.c)) << k.what;
  }
}

TEST(PolyFit, MatchesAnExtendedPrecisionReferenceOnScatteredData) {
  struct Case {
    double x0, span;
    int order, n;
  } cases[] = {{3000, 800, 2, 500},  {30000, 400, 2, 300}, {36000, 7200, 2, 1000},
               {3000, 1000, 5, 400}, {0, 1, 0, 10},        {100, 50, 1, 3}};
  uint32_t seed = 7;
  for (const auto& k : cases) {
    std::vector<double> x, y;
    for (int i = 0; i < k.n; ++i) {
      x.push_back(k.x0 + k.span * lcg(seed));
      y.push_back(50 + 20 * std::sin(x.back() / k.span * 3) + 5 * lcg(seed));
    }
    std::vector<double> f(x.size());
    PolyFit(x.data(), y.data(), k.n, k.order, f.data(), nullptr, nullptr);
    const auto ref = reference_fit(x, y, k.order);
    for (size_t i = 0; i < x.size(); ++i)
      ASSERT_NEAR(f[i], double(ref[i]), 1e-10 * 100) << k.x0 << " at " << i;
  }
}

TEST(PolyFit, PointsThatCannotDetermineTheCurveGiveTheLeastSquaresValuesOfLowerDegree) {
  struct Case {
    const char* what;
    std::vector<double> x, y, want;
  } cases[] = {
      {"one point", {3000}, {7}, {7}},
      {"two points", {2990, 3010}, {1, 4}, {1, 4}},
      {"one abscissa", {3000, 3000, 3000, 3000}, {1, 2, 3, 6}, {3, 3, 3, 3}},
      {"two abscissae", {10, 20, 10, 20}, {1, 5, 3, 7}, {2, 6, 2, 6}},
  };
  for (const auto& k : cases) {
    std::vector<double> f(k.x.size(), -99), coef(3, -99);
    double mse = -1;
    EXPECT_EQ(PolyFit(k.x.data(), k.y.data(), int32_t(k.x.size()), 2, f.data(), coef.data(), &mse),
              vexal::analysis::kAnalysisRankDeficient)
        << k.what;
    for (size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], k.want[i], 1e-9) << k.what << " at " << i;
    for (double c : coef) EXPECT_TRUE(std::isfinite(c)) << k.what;
    EXPECT_GE(mse, 0) << k.what;
  }
}

TEST(PolyFit, RefusedOrNonFiniteInput) {
  double x[] = {1, 2, 3}, y[] = {1, 4, 9}, f[] = {-1, -1, -1};
  EXPECT_EQ(PolyFit(x, y, 0, 2, f, nullptr, nullptr), vexal::analysis::kAnalysisNoSamples);
  EXPECT_EQ(PolyFit(x, y, 3, 21, f, nullptr, nullptr), vexal::analysis::kAnalysisBadOrder);
  EXPECT_EQ(PolyFit(x, y, 3, -1, f, nullptr, nullptr), vexal::analysis::kAnalysisBadOrder);
  for (double v : f) EXPECT_EQ(v, -1);
  y[1] = std::numeric_limits<double>::quiet_NaN();
  double mse = 0;
  EXPECT_EQ(PolyFit(x, y, 3, 2, f, nullptr, &mse), vexal::analysis::kAnalysisNotFinite);
  for (double v : f) EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(std::isnan(mse));
}

TEST(PolyFit, CoefficientsAreAscendingPowersOfTheAbscissa) {
  double x[] = {-2, -1, 0, 1, 2, 3}, y[6], f[6], coef[4];
  for (int i = 0; i < 6; ++i) y[i] = 1 - 2 * x[i] + 0.5 * x[i] * x[i] * x[i];
  EXPECT_EQ(PolyFit(x, y, 6, 3, f, coef, nullptr), vexal::analysis::kAnalysisNoError);
  const double want[] = {1, -2, 0, 0.5};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(coef[k], want[k], 1e-12) << k;
}

TEST(PolyFit, EveryStatusHasItsOwnText) {
  std::set<std::u16string> texts;
  for (int32_t s : {0, -1, -2, -3, -4, 12345}) {
    const auto t = vexal::analysis::GetAnalysisErrorString(s);
    EXPECT_FALSE(t.empty()) << s;
    texts.insert(t);
  }
  EXPECT_EQ(texts.size(), 6u);
}

}  // namespace
