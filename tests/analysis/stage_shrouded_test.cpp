// The shrouded stage's analysis on synthetic series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "stage_fixture.h"

namespace vexal::test {
namespace {

double mean_of(const Samples& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

double deviation_of(const Samples& v) {
  const double m = mean_of(v);
  double ss = 0;
  for (float x : v) ss += (x - m) * (x - m);
  return std::sqrt(ss / double(v.size() - 1));
}

bool all_zero(const void* p, size_t bytes) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; });
}

// A run-up through a resonance on a shrouded row: the stress is the stress coefficient times the
// residual, the velocity ignores the inlet angle, and the per-blade scatter and means are kept.
TEST(ShroudedRunUp, StressIsTheScaledResidual) {
  StageHost host;
  constexpr int kBlades = 4;
  TStage& st = host.stage(0, tsBandag, kBlades, 2);
  const PairSeries raw = run_up(kBlades, /*spikes=*/true);
  TPair& pair = host.attach(0, 1, raw);
  const int32_t n = pair.Size;
  ProgressLog::calls().clear();

  StageShroudedBlades(&host.cfg(), 0, ProgressLog::record);

  EXPECT_EQ(ProgressLog::calls(), ProgressLog::expected({kBlades}));
  // The single-spike filter: the middle of the two neighbours.
  EXPECT_EQ(pair.Freq[500], 1500.0f);
  EXPECT_EQ(val(st.Pairs[0].MiddleLine[0]), nullptr);  // not checked
  double means = 0;
  for (int j = 0; j < kBlades; ++j) {
    SCOPED_TRACE(j);
    const float *a = pair.Ampl[j], *mid = pair.MiddleLine[j], *v = pair.Velocity[j], *s = pair.Stress[j];
    const float *r = pair.ResonanceCurve[j], *t = pair.StallingOscill[j];
    Samples filtered(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) filtered[size_t(i)] = a[i] + mid[i];
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(s[i], float(2.5 * a[i]));
      const double vel = a[i] / mid[i] * tip_speed(1000, pair.Freq[i]);
      ASSERT_NEAR(v[i], vel, 1e-4 * std::fabs(vel) + 1e-6);
      // The curve is floored at the smallest positive Single; the stall is what the fit left.
      if (r[i] > 1e-30f) {
        ASSERT_EQ(t[i], s[i] - r[i]);
      }
    }
    EXPECT_NEAR(filtered[1300], raw.ampl[size_t(j)][1300] - (j == 0 ? 2 : 0), 0.01);
    EXPECT_NEAR(pair.Freq[std::max_element(r, r + n) - r], kBumpRpm, host->dN);
    EXPECT_NEAR(pair.RMS[j], deviation_of(copy(a, n)), 1e-5);
    // The blade mean is taken before the mean line is removed.
    EXPECT_NEAR(pair.Mean[j], mean_of(filtered), 1e-5);
    means += pair.Mean[j];
    EXPECT_EQ(pair.CmprssResnceCurve[j][pair.CountInterval - 1], uint32_t(n - 1));
  }
  EXPECT_NEAR(pair.MeanPair, means / kBlades, 1e-6);
  EXPECT_EQ(val(pair.CountInterval), 43);
  EXPECT_EQ(val(pair.Astat[0]), 0.0f);  // a steady-state result
}

// The steady state with all pairs seeing the same blade deviations, and the stage-level results
// that are reset rather than computed.
TEST(ShroudedSteadyState, PairsAgreeAndStageResultsAreReset) {
  StageHost host;
  host->Mode = mdStatic;
  constexpr int kPairs = 3, kBlades = 10;
  TStage& st = host.stage(0, tsBandag, kBlades, kPairs);
  st.CountHarm = 2;
  std::fill(&st.Harm[0][0], &st.Harm[0][0] + 32 * 255, THarm{7, 7});
  std::fill(st.HarmStage, st.HarmStage + 32, THarmStage{7, 7, 7});
  st.DangerNumbrs = std::vector<int32_t>{5, 6};
  const PairSeries raw = steady(kBlades);
  for (int p = 0; p < kPairs; ++p) host.attach(0, p, raw);
  for (int p = 0; p < kPairs; ++p)
    for (int j = 0; j < kBlades; ++j) st.Pairs[p].stStallingOscill[j] = 9;
  ProgressLog::calls().clear();

  StageShroudedBlades(&host.cfg(), 0, ProgressLog::record);

  EXPECT_EQ(ProgressLog::calls(), ProgressLog::expected({kBlades, kBlades, kBlades}));
  for (int k = 0; k < kBlades; ++k) EXPECT_EQ(val(st.dDeviation[k]), 0.0f) << k;
  for (int p = 0; p < kPairs; ++p)
    for (int q = 0; q <= p; ++q) EXPECT_NEAR(st.Correlation[p][q], 1.0, 1e-6);

  EXPECT_EQ(*st.DangerNumbrs, (std::vector<int32_t>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(st.DamageNumbrs->size(), size_t(kBlades));
  EXPECT_EQ(st.DngPairs->size(), size_t(kBlades));
  EXPECT_TRUE(st.DmgPairs->empty());
  for (int h = 0; h < 32; ++h) {
    const bool reset = h < st.CountHarm;
    EXPECT_EQ(val(st.HarmStage[h].A1Mean), reset ? 0.0f : 7.0f) << h;
    EXPECT_EQ(val(st.Harm[h][kBlades - 1].A0), reset ? 0.0f : 7.0f) << h;
    EXPECT_EQ(val(st.Harm[h][kBlades].A0), 7.0f) << h;
  }

  const TPair& pair = st.Pairs[1];
  const int32_t n = pair.Size;
  for (int j = 0; j < kBlades; ++j) {
    SCOPED_TRACE(j);
    const Samples& a = raw.ampl[size_t(j)];
    EXPECT_NEAR(pair.Mean[j], mean_of(a), 1e-6);
    EXPECT_EQ(val(pair.Astat[j]), val(pair.Mean[j]));
    EXPECT_NEAR(pair.RMS[j], deviation_of(a), 1e-6);
    EXPECT_EQ(val(pair.stStallingOscill[j]), 0.0f);
    EXPECT_FLOAT_EQ(pair.Deviation[j], pair.Mean[j] - pair.MeanPair);
    // Symmetric, so the steady stress is set (with the inlet angle of 0).
    const double vel = kPi * mean_of(raw.freq) *
                       (*std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end())) *
                       1000 / (120 * mean_of(a));
    EXPECT_NEAR(pair.stStress[j], 2.5 * vel, 1e-4 * 2.5 * vel);
    // The mean line is over time, the stress the scaled residual, the run arrays all zeros.
    Samples y = a;
    Samples fit(size_t(n), 0.0f);
    RejectMeanData(raw.time.data(), y.data(), fit.data(), uint32_t(n));
    for (int i = 0; i < n; i += 41) {
      ASSERT_NEAR(pair.MiddleLine[j][i], fit[size_t(i)], 1e-6);
      ASSERT_EQ(pair.Stress[j][i], float(2.5 * pair.Ampl[j][i]));
    }
    EXPECT_TRUE(all_zero(pair.ResonanceCurve[j], size_t(n) * sizeof(float)));
    EXPECT_TRUE(all_zero(pair.StallingOscill[j], size_t(n) * sizeof(float)));
    EXPECT_TRUE(all_zero(pair.CmprssResnceCurve[j], 1024 * sizeof(uint32_t)));
  }
}

// With at most two samples the stress of the velocity conversion stays; with three it is the
// scaled residual. All samples at one instant, so the mean line is their mean.
TEST(ShroudedSteadyState, ShortSeriesKeepTheVelocityStress) {
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    StageHost host;
    host->Mode = mdStatic;
    host.stage(0, tsBandag, 1, 1);
    PairSeries raw{{3000, 3000, 3000}, {0, 0, 0}, {{1.0f, 1.5f, 2.5f}}};
    raw.freq.resize(size_t(n));
    raw.time.resize(size_t(n));
    raw.ampl[0].resize(size_t(n));
    TPair& pair = host.attach(0, 0, raw);
    StageShroudedBlades(&host.cfg(), 0, nullptr);
    const float *a = pair.Ampl[0], *m = pair.MiddleLine[0], *s = pair.Stress[0];
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(a[i], 0.0f);
      EXPECT_EQ(s[i], float(2.5 * (n > 2 ? a[i] : pair.Velocity[0][i]))) << i;
      EXPECT_NEAR(pair.Velocity[0][i], a[i] / m[i] * tip_speed(1000, 3000), 0.05) << i;
    }
  }
}

}  // namespace
}  // namespace vexal::test
