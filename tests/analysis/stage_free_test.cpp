// The free-standing stage's analysis on synthetic resonances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "stage_fixture.h"

namespace vexal::test {
namespace {

constexpr int kBlades = 3;

// The index of the largest value.
size_t peak(const float* v, int32_t n) { return size_t(std::max_element(v, v + n) - v); }

void expect_zeros(const float* v, int32_t n) {
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::count(v, v + n, 0.0f), n);
}

struct FilterCase {
  bool switched_on;
};

class FreeRunUp : public ::testing::TestWithParam<FilterCase> {};

// A run-up through a resonance: the mean line is the parabola over speed, the rest is the
// residual, velocity and stress follow from the tip speed at the inlet angle, and the resonance
// curve peaks at the resonance speed.
TEST_P(FreeRunUp, SplitsMeanLineVibrationAndResonance) {
  StageHost host;
  TStage& st = host.stage(0, tsFree, kBlades, 1);
  if (!GetParam().switched_on) host->thNumPoint = host->mgNumPoint = 3;
  const PairSeries raw = run_up(kBlades, /*spikes=*/true);
  TPair& pair = host.attach(0, 0, raw);
  const int32_t n = pair.Size;
  ProgressLog::calls().clear();

  StageFreeBlade(&host.cfg(), 0, ProgressLog::record);

  EXPECT_EQ(ProgressLog::calls(), ProgressLog::expected({kBlades}));
  // The spikes are gone only when the switches are on.
  EXPECT_EQ(pair.Freq[500] == raw.freq[500], !GetParam().switched_on);
  if (GetParam().switched_on) {
    EXPECT_EQ(pair.Freq[500], 1499.0f);  // the midpoint of the first bridge over it, 497 to 501
  }

  for (int j = 0; j < kBlades; ++j) {
    SCOPED_TRACE(j);
    const float *a = pair.Ampl[j], *mid = pair.MiddleLine[j], *v = pair.Velocity[j], *s = pair.Stress[j];
    const float *r = pair.ResonanceCurve[j], *t = pair.StallingOscill[j];
    // The mean line is the least-squares parabola of the filtered amplitude over speed.
    Samples filtered(n), fit(n);
    for (int i = 0; i < n; ++i) filtered[size_t(i)] = a[i] + mid[i];
    Samples residual = filtered;
    RejectMeanData(pair.Freq, residual.data(), fit.data(), uint32_t(n));
    for (int i = 0; i < n; i += 50) {
      ASSERT_NEAR(mid[i], fit[size_t(i)], 1e-5);
      const bool spike = j == 0 && i == 1300 && GetParam().switched_on;
      ASSERT_NEAR(filtered[size_t(i)], raw.ampl[size_t(j)][size_t(i)] - (spike ? 2 : 0), 0.01);
      const double vel = a[i] / mid[i] * tip_speed(1000, pair.Freq[i]) * std::cos(kPi * 30 / 180);
      ASSERT_NEAR(v[i], vel, 1e-4 * std::fabs(vel) + 1e-6);
      ASSERT_EQ(s[i], float(2.5 * v[i]));
      ASSERT_GT(r[i], 0);
      // The curve is floored at the smallest positive Single; the stall is what the fit left.
      if (r[i] > 1e-30f) {
        ASSERT_EQ(t[i], s[i] - r[i]);
      }
    }
    // An amplitude spike left in place outweighs the resonance.
    if (j > 0 || GetParam().switched_on) {
      EXPECT_NEAR(pair.Freq[peak(r, n)], kBumpRpm, host->dN);
    }
    // The breakpoint table runs from the first to the last sample over the speed bands.
    const uint32_t* table = pair.CmprssResnceCurve[j];
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[pair.CountInterval - 1], uint32_t(n - 1));
  }
  // Twenty bands of 100 rpm and the closing one at the top speed.
  EXPECT_EQ(val(pair.CountInterval), 43);
  // The steady-state results are not touched in a run.
  EXPECT_EQ(val(pair.Mean[0]), 0.0f);
  EXPECT_EQ(val(pair.MeanPair), 0.0f);
  EXPECT_EQ(val(st.dDeviation[0]), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Filters, FreeRunUp, ::testing::Values(FilterCase{true}, FilterCase{false}));

// The speed series is filtered again for every blade, each pass on what the last one left: on this
// series every pass changes something.
TEST(FreeSpeedFilter, RunsOncePerBlade) {
  const Samples speed = {1, 2, 1, 2, 1, 3, 0, 3};
  for (TMode mode : {mdDynamic, mdStatic}) {
    SCOPED_TRACE(int(mode));
    StageHost host;
    host->Mode = mode;
    host->thNumPoint = 0x8000 | 2;
    host->LoTaho = 0;
    host->HiTaho = 1;
    constexpr int kFourBlades = 4;
    host.stage(0, tsFree, kFourBlades, 1);
    PairSeries series{
        speed, {0, 1, 2, 3, 4, 5, 6, 7}, std::vector<Samples>(kFourBlades, Samples{1, 2, 3, 4, 5, 4, 3, 2})};
    TPair& pair = host.attach(0, 0, series);
    Samples expected = speed;
    for (int pass = 0; pass < kFourBlades; ++pass) RejectOutlyingData(expected.data(), 8, 2, 0, 1);
    StageFreeBlade(&host.cfg(), 0, nullptr);
    EXPECT_EQ(copy(pair.Freq, 8), expected);
  }
}

// All pairs see the same blade deviations: the pairs agree everywhere.
TEST(FreeSteadyState, PairsThatAgreeLeaveNoDeviationDifference) {
  StageHost host;
  host->Mode = mdStatic;
  constexpr int kPairs = 4, kSteadyBlades = 12;
  TStage& st = host.stage(0, tsFree, kSteadyBlades, kPairs);
  const PairSeries raw = steady(kSteadyBlades);
  for (int p = 0; p < kPairs; ++p) host.attach(0, p, raw);
  ProgressLog::calls().clear();

  StageFreeBlade(&host.cfg(), 0, ProgressLog::record);

  EXPECT_EQ(ProgressLog::calls(),
            ProgressLog::expected({kSteadyBlades, kSteadyBlades, kSteadyBlades, kSteadyBlades}));
  for (int k = 0; k < kSteadyBlades; ++k) EXPECT_EQ(val(st.dDeviation[k]), 0.0f) << k;
  for (int p = 0; p < kPairs; ++p)
    for (int q = 0; q <= p; ++q) EXPECT_NEAR(st.Correlation[p][q], 1.0, 1e-6) << p << ' ' << q;
  EXPECT_EQ(val(st.Correlation[0][1]), 0.0);  // only q <= p is written

  const TPair& pair = st.Pairs[2];
  const int32_t n = pair.Size;
  double sum = 0;
  for (int j = 0; j < kSteadyBlades; ++j) {
    SCOPED_TRACE(j);
    const Samples& a = raw.ampl[size_t(j)];
    const double lo = *std::min_element(a.begin(), a.end()), hi = *std::max_element(a.begin(), a.end());
    double mean = 0, fmean = 0;
    for (int i = 0; i < n; ++i) {
      mean += a[size_t(i)];
      fmean += raw.freq[size_t(i)];
    }
    mean /= n;
    fmean /= n;
    sum += pair.Mean[j];
    EXPECT_NEAR(pair.Mean[j], mean, 1e-6);
    // Half the range over the mean times the tip speed at the inlet angle; symmetric, so stressed.
    const double vel = kPi * fmean * (hi - lo) * 1000 * std::cos(kPi * 30 / 180) / (120 * mean);
    EXPECT_NEAR(pair.stStallingOscill[j], vel, 1e-4 * vel);
    EXPECT_FLOAT_EQ(pair.stStress[j], 2.5f * pair.stStallingOscill[j]);
    // The mean line is over time, and the stall arrays stay as allocated.
    Samples y = a;
    Samples fit(size_t(n), 0.0f);
    RejectMeanData(raw.time.data(), y.data(), fit.data(), uint32_t(n));
    EXPECT_NEAR(pair.MiddleLine[j][n / 3], fit[size_t(n / 3)], 1e-6);
    EXPECT_NEAR(pair.Ampl[j][n / 3], y[size_t(n / 3)], 1e-6);
    expect_zeros(pair.StallingOscill[j], n);
    EXPECT_EQ(val(pair.ResonanceCurve[j]), nullptr);
  }
  EXPECT_NEAR(pair.MeanPair, sum / kSteadyBlades, 1e-6);
  for (int j = 0; j < kSteadyBlades; ++j) EXPECT_FLOAT_EQ(pair.Deviation[j], pair.Mean[j] - pair.MeanPair);
}

// A pair that is not checked gets nothing, but its Deviation still enters the comparison.
TEST(FreeSteadyState, UncheckedPairTakesPartInTheComparison) {
  StageHost host;
  host->Mode = mdStatic;
  TStage& st = host.stage(0, tsFree, 3, 2);
  TPair& measured = host.attach(0, 0, steady(3));
  TPair& idle = host.attach(0, 1, steady(3), /*checked=*/false);
  const float idle_deviation[3] = {0.5f, -0.25f, 0.0f};
  for (int k = 0; k < 3; ++k) idle.Deviation[k] = idle_deviation[k];

  StageFreeBlade(&host.cfg(), 0, nullptr);

  EXPECT_EQ(val(idle.MiddleLine[0]), nullptr);
  EXPECT_EQ(val(idle.Mean[0]), 0.0f);
  double ab = 0, aa = 0, bb = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(st.dDeviation[k], std::fabs(measured.Deviation[k] - idle_deviation[k])) << k;
    ab += double(measured.Deviation[k]) * idle_deviation[k];
    aa += double(measured.Deviation[k]) * measured.Deviation[k];
    bb += double(idle_deviation[k]) * idle_deviation[k];
  }
  EXPECT_NEAR(st.Correlation[1][0], ab / std::sqrt(aa * bb), 1e-9);
  EXPECT_NEAR(st.Correlation[1][1], 1.0, 1e-12);
}

// A second run starts from what the first left: residuals and filtered speeds.
TEST(FreeSecondRun, StartsFromTheResiduals) {
  for (TMode mode : {mdDynamic, mdStatic}) {
    SCOPED_TRACE(int(mode));
    StageHost host;
    host->Mode = mode;
    host.stage(0, tsFree, 2, 1);
    const PairSeries raw = mode == mdDynamic ? run_up(2) : steady(2);
    TPair& pair = host.attach(0, 0, raw);
    const int32_t n = pair.Size;

    StageFreeBlade(&host.cfg(), 0, nullptr);
    const Samples residual = copy(pair.Ampl[1], n), first_line = copy(pair.MiddleLine[1], n);
    const float first_mean = pair.Mean[1];
    const auto first = std::make_unique<TPair>(pair);  // the host holds on to the first results
    StageFreeBlade(&host.cfg(), 0, nullptr);

    // The residual has no parabola left in it, so the second mean line is flat at 0.
    EXPECT_NE(val(pair.MiddleLine[1]), val(first->MiddleLine[1]));
    for (int i = 0; i < n; i += 97) {
      ASSERT_NEAR(pair.MiddleLine[1][i], 0, 1e-5);
      ASSERT_NEAR(pair.Ampl[1][i], residual[size_t(i)], 1e-5);
      ASSERT_GT(std::fabs(first_line[size_t(i)]), 0.5);
    }
    if (mode == mdStatic) {
      EXPECT_NEAR(first_mean, 1.01, 1e-3);
      EXPECT_NEAR(pair.Mean[1], 0, 1e-5);
    }
    // The first run's arrays are the host's: the second run left them alone, and the host
    // releases them when it is done with them.
    EXPECT_EQ(copy(first->MiddleLine[1], n), first_line);
    ReleasePairResults(*first);
  }
}

}  // namespace
}  // namespace vexal::test
