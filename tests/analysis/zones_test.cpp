// The zone split of a stress series into resonance curve and stall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "analysis/band_scan.h"
#include "vexal/vexal.h"

namespace {

using Series = std::vector<float>;
using Table = std::vector<uint32_t>;
constexpr float kTiny = 1.401298464324817e-45f;

// One call of FindZoneVibrations with its outputs held apart; R and T start at -7.
struct ZoneRun {
  Series D, F, R, T;
  TZone *z1 = nullptr, *z2 = nullptr;
  int32_t c1 = 0, c2 = 0, entries = -1;
  uint32_t* table = static_cast<uint32_t*>(std::malloc(vexal::kBreakpointBlock * sizeof(uint32_t)));

  ZoneRun(Series d, Series f) : D(std::move(d)), F(std::move(f)), R(D.size(), -7), T(D.size(), -7) {}
  ~ZoneRun() { std::free(table); }
  void operator()(double dN, uint16_t method = 0) {
    float *r = R.data(), *t = T.data();
    FindZoneVibrations(D.data(), F.data(), r, t, uint32_t(D.size()), dN, 0, 0, z1, c1, z2, c2, table, entries,
                       method);
  }
  Table breakpoints() const { return Table(table, table + entries); }
};

Series speeds(double from, double step, int n) {
  Series f;
  for (int i = 0; i < n; ++i) f.push_back(float(from + step * i));
  return f;
}

// A stress that is one parabola over the whole speed range, so every band fits it exactly.
Series parabola_over(const Series& f, double centre) {
  Series d;
  for (float v : f) d.push_back(float(1 + 1e-5 * (v - centre) * (v - centre)));
  return d;
}

TEST(FindZoneVibrations, TwoSamplesOrFewerAreLeftAlone) {
  TZone keep{1, 2};
  for (uint32_t n : {0u, 1u, 2u}) {
    ZoneRun run({5, 6}, {3000, 2000});
    run.z1 = run.z2 = &keep;
    run.c1 = run.c2 = 3;
    float *r = run.R.data(), *t = run.T.data();
    FindZoneVibrations(run.D.data(), run.F.data(), r, t, n, 500, 0, 0, run.z1, run.c1, run.z2, run.c2,
                       run.table, run.entries, 0);
    EXPECT_EQ(run.R, (Series{-7, -7})) << n;
    EXPECT_EQ(run.T, (Series{-7, -7})) << n;
    EXPECT_EQ(run.z1, &keep);
    EXPECT_EQ(run.c1, 3);
    EXPECT_EQ(run.entries, -1);
  }
}

TEST(FindZoneVibrations, ParabolaBandsAlongTheSpeedRun) {
  struct Case {
    const char* what;
    Series f;
    double centre, dN;
    Table table;
  } cases[] = {
      // Bands 3000-2500 and 2500-2000; the first boundary joins the larger fitted value (index 51).
      {"run-down", speeds(3000, -10, 101), 2500, 500, {0, 25, 51, 75, 100}},
      // Run-up ends are one before the last sample under the band's top; 3000 itself is not above
      // the maximum, so a one-sample band at 3000 follows.
      {"run-up", speeds(2000, 10, 101), 2000, 500, {0, 25, 50, 75, 100, 100, 100}},
      {"run-down, dN = 0: one band", speeds(3000, -10, 101), 2500, 0, {0, 50, 100}},
      {"run-down, dN < 0: one band", speeds(3000, -10, 101), 2500, -10, {0, 50, 100}},
      {"run-down, dN NaN: one band",
       speeds(3000, -10, 101),
       2500,
       std::numeric_limits<double>::quiet_NaN(),
       {0, 50, 100}},
      {"run-up, dN = 0: one band", speeds(2000, 10, 101), 2000, 0, {0, 50, 100}},
  };
  for (auto& k : cases) {
    TZone scratch[2];
    ZoneRun run(parabola_over(k.f, k.centre), k.f);
    run.z1 = &scratch[0];
    run.z2 = &scratch[1];
    run.c1 = run.c2 = 2;
    run(k.dN);
    EXPECT_EQ(run.breakpoints(), k.table) << k.what;
    EXPECT_EQ(run.z1, nullptr) << k.what;
    EXPECT_EQ(run.z2, nullptr) << k.what;
    EXPECT_EQ(run.c1, 0) << k.what;
    EXPECT_EQ(run.c2, 0) << k.what;
    for (size_t i = 0; i < run.D.size(); ++i) {
      ASSERT_NEAR(run.R[i], run.D[i], 2e-6) << k.what << " at " << i;
      ASSERT_EQ(run.T[i], float(double(run.D[i]) - run.R[i])) << k.what << " at " << i;
    }
  }
}

TEST(FindZoneVibrations, ConstantSpeedIsOneUpwardBandOfOneSample) {
  ZoneRun run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, Series(10, 3000));
  run(100);
  EXPECT_EQ(run.breakpoints(), (Table{0, 9, 9}));
  EXPECT_EQ(run.R, (Series{0, 0, 0, 0, 0, 0, 0, 0, 0, 10}));
  EXPECT_EQ(run.T, (Series{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

// The reported curve is floored; the stall series is what the parabolas leave, so a level
// below zero is no stall.
TEST(FindZoneVibrations, FittedValuesArePositiveSinglesAndTheStallIsWhatTheFitLeaves) {
  for (float level : {0.0f, -5.0f, -0.25f}) {
    ZoneRun run(Series(101, level), speeds(3000, -10, 101));
    run(500);
    for (size_t i = 0; i < run.D.size(); ++i) {
      ASSERT_EQ(run.R[i], kTiny) << level << " at " << i;
      ASSERT_NEAR(run.T[i], 0, 1e-5) << level << " at " << i;
    }
  }
  // A curve partly below zero: R floored there, D = fit + T everywhere.
  const Series f = speeds(3000, -10, 101);
  Series d;
  for (float v : f) d.push_back(float(1 - 1e-5 * (v - 2500) * (v - 2500)));
  ZoneRun run(d, f);
  run(2000);
  for (size_t i = 0; i < d.size(); ++i) {
    ASSERT_EQ(run.R[i], d[i] > 0 ? run.R[i] : kTiny) << i;
    ASSERT_NEAR(run.T[i], 0, 1e-5) << i;
  }
}

TEST(FindZoneVibrations, TheBreakpointTableGrowsByBlocks) {
  for (bool start_null : {false, true}) {
    // 1,000 bands of 1 rpm: 2,001 entries, more than the first block holds.
    ZoneRun run(Series(2001, 5), speeds(3000, -0.5, 2001));
    if (start_null) {
      std::free(run.table);
      run.table = nullptr;
    }
    run(1);
    ASSERT_EQ(run.entries, 2001);
    for (int32_t j = 0; j < run.entries; ++j) ASSERT_EQ(run.table[j], uint32_t(j)) << j;
  }
}

TEST(FindZoneVibrations, MovingMeanMethod) {
  struct Case {
    double dN;
    uint16_t method;
    Series R;
  } cases[] = {
      {1, 1, {0, 1.5f, 2, 4, 5, 6.5f, 7, 0}},
      {1, 7, {0, 1.5f, 2, 4, 5, 6.5f, 7, 0}},
      {0.4, 1, {0, 1.5f, 0, 0, 0, 0, 7.5f, 0}},  // h = 0: one-sample windows have the mean 0
      {0.5, 1, {0, 1.5f, 0, 0, 0, 0, 7.5f, 0}},  // 0.5 rounds to even
      // The half-width is dN rounded, not cut: 1.6 gives 2 (the tail windows start two back) ...
      {1.6, 1, {0, 1.5f, 2, 2.5f, 3, 6, 6.5f, 0}},
      // ... and a tie goes to the even neighbour: 2.5 gives 2, not 3.
      {2.5, 1, {0, 1.5f, 2, 2.5f, 3, 3.5f, 6.5f, 0}},
      {-3, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
      {100, 1, {0, 1.5f, 2, 2.5f, 3, 3.5f, 4, 0}},
  };
  for (auto& k : cases) {
    TZone keep{1, 2};
    ZoneRun run({1, 2, 3, 4, 5, 6, 7, 8}, speeds(3000, -10, 8));
    run.z1 = &keep;
    run.c1 = 4;
    run.table[0] = 77;
    run(k.dN, k.method);
    EXPECT_EQ(run.R, k.R) << k.dN;
    for (size_t i = 0; i < run.D.size(); ++i) EXPECT_EQ(run.T[i], run.D[i] - run.R[i]) << k.dN << " at " << i;
    EXPECT_EQ(run.z1, &keep);
    EXPECT_EQ(run.c1, 4);
    EXPECT_EQ(run.entries, -1);
    EXPECT_EQ(run.table[0], 77u);
  }
}

// The running mean against window means formed directly, on long random series: each value is
// a rounding to Single of a value within 1e-12 of the direct Double mean. Samples that are not
// finite pass through windows as they would directly.
TEST(FindZoneVibrations, MovingMeanAgreesWithDirectWindowMeans) {
  std::mt19937 gen(9);
  std::normal_distribution<float> noise(0, 20);
  for (double dN : {0.0, 1.5, 2.5, 37.3, 700.0, 1e6, std::nan("")})
    for (int n : {3, 10, 2000, 30000}) {
      Series d(static_cast<size_t>(n));
      for (float& x : d) x = 50 + noise(gen);
      if (n == 2000) d[700] = INFINITY, d[705] = -INFINITY, d[1500] = NAN;
      ZoneRun run(d, speeds(0, 1, n));
      run(dN, 1);
      int64_t h = dN > 0 ? int64_t(std::nearbyint(dN)) : 0;
      const double edge = 2 * dN + 1;
      for (int64_t i = 1; i <= n - 2; ++i) {
        int64_t from = i - h, to = i + h;
        if (double(i) < edge)
          from = 0, to = i;
        else if (double(i) > double(n - 1) - edge)
          to = n - 1;
        double sum = d[size_t(from)];
        for (int64_t k = from + 1; k <= to; ++k) sum += d[size_t(k)];
        const double mean = to > from ? sum / double(to - from + 1) : 0;
        const float got = run.R[size_t(i)];
        if (!std::isfinite(mean)) {
          EXPECT_TRUE(std::isnan(mean) ? std::isnan(got) : got == float(mean))
              << dN << " " << n << " at " << i;
          continue;
        }
        ASSERT_LE(std::abs(double(got) - mean), std::abs(double(float(mean)) - mean) + 1e-12 * std::abs(mean))
            << dN << " " << n << " at " << i << ": " << got << " " << mean;
      }
    }
}

// A million samples whose magnitude alternates between blocks of 1e30 and of 1: after a block of
// huge values has passed through the window, the running sum must have been formed afresh, or
// the rounding of the huge values stays in the means of the small ones.
TEST(FindZoneVibrations, MovingMeanAfterHugeValuesHaveLeftTheWindow) {
  const int n = 1000000;
  Series d(static_cast<size_t>(n));
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(1, 2);
  const float scale[3] = {1e30f, 1e15f, 1.0f};
  for (int i = 0; i < n; ++i) d[size_t(i)] = u(gen) * ((i / 50000) % 2 ? 1.0f : scale[i % 3]);
  ZoneRun run(d, speeds(0, 1, n));
  run(10, 1);
  size_t worst = 0;
  double off = 0;
  for (int64_t i = 21; i <= n - 22; ++i) {
    double sum = 0;
    for (int64_t k = i - 10; k <= i + 10; ++k) sum += d[size_t(k)];
    const double mean = sum / 21, err = std::abs(double(run.R[size_t(i)]) - mean) / mean;
    if (err > off) off = err, worst = size_t(i);
  }
  EXPECT_LT(off, 1e-7) << "at " << worst;
}

TEST(FindZoneVibrations, ARunUpBandEndsNoEarlierThanTheFirstSample) {
  // The bands up to 2500 hold only the first sample, so each ends there, and the boundary then
  // joins the larger fitted value at sample 1; the band up to 3000 ends at 1, moved to 2 likewise.
  ZoneRun run({1, 2, 3}, {1000, 3000, 3000});
  run(500);
  EXPECT_EQ(run.breakpoints(), (Table{0, 0, 1, 0, 1, 0, 1, 0, 2, 2, 2}));
  for (size_t i = 0; i < run.D.size(); ++i) EXPECT_EQ(run.T[i], float(double(run.D[i]) - run.R[i])) << i;
}

uint32_t next(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
float uniform(uint32_t& s, float lo, float hi) {
  return lo + (hi - lo) * float(next(s) >> 8) / float(1u << 24);
}

TEST(BandScan, SuffixExtremaPickWhatThePlainScanPicks) {
  uint32_t seed = 11;
  for (int rep = 0; rep < 40; ++rep) {
    const int n = 1 + int(next(seed) % 300);
    Series f(n);
    for (auto& v : f) v = std::round(uniform(seed, 1000, 3000) / 50) * 50;  // ties with the thresholds
    if (rep % 4 == 0) f[next(seed) % n] = std::numeric_limits<float>::quiet_NaN();
    const vexal::analysis::SeriesIn view(f.data());
    const vexal::analysis::SpeedProfile profile(view, n);
    for (int q = 0; q < 50; ++q) {
      float lo = std::round(uniform(seed, 900, 3100) / 50) * 50, hi = lo + 50 * float(next(seed) % 10);
      const double mid = (double(lo) + hi) / 2;
      const auto a = vexal::analysis::scan_down(view, n, lo, hi, mid), b = profile.down(lo, hi, mid);
      ASSERT_EQ(a.start, b.start);
      ASSERT_EQ(a.other, b.other);
      ASSERT_EQ(a.mid, b.mid);
      const auto c = vexal::analysis::scan_up(view, n, lo, hi, mid), d = profile.up(lo, hi, mid);
      ASSERT_EQ(c.start, d.start);
      ASSERT_EQ(c.other, d.other);
      ASSERT_EQ(c.mid, d.mid);
    }
  }
}

TEST(BandScan, WholeResultsAgreeWithThePlainScan) {
  uint32_t seed = 5;
  struct Case {
    const char* what;
    int kind;
    double dN;
  } cases[] = {{"random", 0, 37}, {"random, wide bands", 0, 400}, {"run-down", 1, 10},
               {"run-up", 2, 10}, {"run-up, noisy", 3, 25},       {"run-down, noisy", 4, 25}};
  for (auto& k : cases) {
    const int n = 2000;
    Series f(n), d(n);
    for (int i = 0; i < n; ++i) {
      const float noise = uniform(seed, -20, 20);
      switch (k.kind) {
        case 0:
          f[i] = uniform(seed, 1000, 3000);
          break;
        case 1:
          f[i] = 3000 - i * 0.5f;
          break;
        case 2:
          f[i] = 2000 + i * 0.5f;
          break;
        case 3:
          f[i] = 2000 + i * 0.5f + noise;
          break;
        default:
          f[i] = 3000 - i * 0.5f + noise;
          break;
      }
      d[i] = uniform(seed, 0, 10);
    }
    Series r1(n), t1(n), r2(n), t2(n);
    TZone *z1 = nullptr, *z2 = nullptr;
    int32_t c1 = 0, c2 = 0, e1 = 0, e2 = 0;
    uint32_t* tab1 = nullptr;
    uint32_t* tab2 = nullptr;
    vexal::analysis::find_zone_vibrations(d.data(), f.data(), r1.data(), t1.data(), n, k.dN, z1, c1, z2, c2,
                                          tab1, e1, 0, true);
    vexal::analysis::find_zone_vibrations(d.data(), f.data(), r2.data(), t2.data(), n, k.dN, z1, c1, z2, c2,
                                          tab2, e2, 0, false);
    EXPECT_GT(e1, 3) << k.what;
    EXPECT_EQ(Table(tab1, tab1 + e1), Table(tab2, tab2 + e2)) << k.what;
    EXPECT_EQ(r1, r2) << k.what;
    EXPECT_EQ(t1, t2) << k.what;
    std::free(tab1);
    std::free(tab2);
  }
}

TEST(Resonance, PeakHeightPerZone) {
  const std::vector<double> x = {2, 1, 1.5, 3, 1, 0.5, 0.6, 0, 1};
  struct Case {
    const char* what;
    std::vector<TZone> zones;
    double K;
    std::vector<double> want;
  } cases[] = {
      // Peak 3 at index 3; left drop 2; the small rise 0.5 -> 0.6 is passed over on the right.
      {"steps over a small rise", {{1, 1}}, 0.1, {3}},
      {"stops at a rise of K times the peak", {{1, 1}}, 0.01, {2.5}},
      {"HiIndex is not used; zones in turn", {{1, 0}, {5, 100}}, 0.1, {3, 0.6}},
  };
  for (auto& k : cases) {
    std::vector<double> out(k.want.size() + 1, -1);
    Resonance(x.data(), 0, out.data(), 0, 0, k.K, k.zones.data(), int32_t(k.zones.size()));
    for (size_t z = 0; z < k.want.size(); ++z) EXPECT_DOUBLE_EQ(out[z], k.want[z]) << k.what << " zone " << z;
    EXPECT_EQ(out.back(), -1) << k.what;
  }
}

TEST(Resonance, DescentsAndZonesBeyondTheirBoundsAreRangeErrors) {
  const std::vector<double> x = {0, 3, 1, 2};
  std::vector<double> out(102);
  TZone first{0, 3};
  EXPECT_THROW(Resonance(x.data(), 0, out.data(), 0, 0, 0.1, &first, 1), vexal::RangeError);  // past index 0

  const std::vector<double> y = {5, 1, 3, 1, 5};
  std::vector<TZone> zones(102, TZone{1, 1});
  EXPECT_THROW(Resonance(y.data(), 0, out.data(), 0, 0, 0.1, zones.data(), 102), vexal::RangeError);
  EXPECT_DOUBLE_EQ(out[100], 2);  // the first 101 zones were done
}

TEST(StallVibrations, HalfTheSpreadLessHalfTheLocalSlope) {
  const std::vector<double> x = {0, 4, 2, 10, 10}, a = {9, 9, 6, 8, 9}, b = {0, 1, 2, 3, 0};
  std::vector<double> out(5, -1);
  StallVibrations(x.data(), out.data(), a.data(), b.data(), nullptr, 5);
  // i = 1: ((9 - 1) - |2 - 0| / 2) / 2 = 3.5; i = 2: ((6 - 2) - 3) / 2; i = 3: ((8 - 3) - 4) / 2.
  EXPECT_EQ(out, (std::vector<double>{-1, 3.5, 0.5, 0.5, -1}));
}

TEST(SmallRoutines, RundSSetTypeVibrationCheckVelocityDecimation) {
  const Series d = {3, 9, -4.5f};
  float change = 0;
  double sum = 1;
  RundS(d.data(), nullptr, 3, change, sum);
  EXPECT_EQ(change, 7.5f);
  EXPECT_EQ(sum, 8.5);
  RundS(d.data(), nullptr, 1, change, sum);
  EXPECT_EQ(change, 0);
  EXPECT_THROW(RundS(d.data(), nullptr, 0, change, sum), vexal::RangeError);

  const Series a = {1, -1, 0, -2}, b = {2, 2, 2, -3};
  ArrTypeVibration types;
  for (auto& t : types) t = TypeVibration(9);
  SetTypeVibration(a.data(), b.data(), types, 4);
  EXPECT_EQ(types[0], tvCurve);
  EXPECT_EQ(types[1], tvRound);
  EXPECT_EQ(types[2], tvRound);
  EXPECT_EQ(types[3], tvCurve);
  EXPECT_EQ(types[4], TypeVibration(9));
  const Series many(17, 1);
  EXPECT_THROW(SetTypeVibration(many.data(), many.data(), types, 17), vexal::RangeError);

  struct Case {
    double a, b, tolerance;
    bool want;
  } cases[] = {
      {100, 100, 0.05, true}, {106, 100, 0.05, false}, {95, 100, 0.05, false}, {96, 100, 0.05, true}};
  for (auto& k : cases) {
    bool r = !k.want;
    CheckVelocity(k.a, k.b, k.tolerance, r);
    EXPECT_EQ(r, k.want) << k.a;
  }
  for (double a : {1.0, 0.0}) {
    bool r = true;
    EXPECT_THROW(CheckVelocity(a, 0, 0.05, r), vexal::ZeroDivide) << a;
    EXPECT_FALSE(r);
  }

  float* curve = nullptr;
  DecimationResonanceCurve(nullptr, nullptr, 5, curve, 5);
  EXPECT_EQ(curve, nullptr);
}

}  // namespace
