// A host that runs the analyses of the shared library where the data are thin: a pair that
// recorded nothing, a run-up that starts far below the rest of its speeds, and a calibration
// table looked up beyond its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "vexal/vexal.h"

namespace {

using Samples = std::vector<float>;

// One pair's series: speed (rpm), time (s) and one amplitude series (mm) per blade.
struct PairSeries {
  Samples freq, time;
  std::vector<Samples> ampl;
};

// A run-up from `from` to `from` + n - 1 rpm, one rpm per revolution, with a resonance bump at
// 2,000 rpm; or, with `steady`, about 3,000 rpm with each blade oscillating symmetrically.
PairSeries series(int blades, bool steady, int n = 600, float from = 1700) {
  PairSeries r;
  for (int i = 0; i < n; ++i) {
    r.freq.push_back(steady ? float(3000 + 0.3 * std::sin(i * 0.7)) : from + float(i));
    r.time.push_back(float(0.05 * i));
  }
  for (int j = 0; j < blades; ++j) {
    Samples a;
    for (int i = 0; i < n; ++i) {
      const double f = r.freq[size_t(i)];
      a.push_back(steady ? float(1 + 0.01 * j + 0.05 * std::sin(i * 0.3))
                         : float(1 + 0.01 * j + 1e-7 * (f - 1900) * (f - 1900) +
                                 0.1 * std::exp(-std::pow((f - 2000) / 30, 2))));
    }
    r.ampl.push_back(std::move(a));
  }
  return r;
}

// A configuration object whose pairs point at series the host keeps; the results are released
// with the object.
struct Host {
  std::unique_ptr<TCfgZov> cfg{TCfgZOVCreate("@ZOV")};
  std::vector<PairSeries> held;
  Host(TMode mode) {
    cfg->Mode = mode;
    cfg->dN = 100;
    cfg->LoTaho = 5, cfg->HiTaho = 100, cfg->thNumPoint = 0x8000 | 3;
    cfg->LoAmpl = 0.05, cfg->HiAmpl = 0.5, cfg->mgNumPoint = 0x8000 | 3;
    cfg->c = 0.1f, cfg->b1 = 0.2f;
    held.reserve(32);
  }
  ~Host() { vexal::ReleaseResults(*cfg); }
  TStage& stage(int s, TTypeStage type, int blades) {
    TStage& st = cfg->Stages[s];
    st.TypeStage = type;
    st.CountBlade = uint16_t(blades);
    st.Diametr = 1000, st.KfSigma = 2.5f, st.BIn = 30, st.Q = 1.5f;
    if (cfg->CountStage < s + 1) cfg->CountStage = uint16_t(s + 1);
    return st;
  }
  // Pair p of stage s, checked, on a copy of the series; without series it recorded nothing.
  TPair& pair(int s, int p, const PairSeries* data) {
    TStage& st = cfg->Stages[s];
    if (st.CountPairs < p + 1) st.CountPairs = uint16_t(p + 1);
    TPair& pr = st.Pairs[p];
    pr.Checked = true;
    pr.Base = 50;
    if (!data) {
      pr.Size = 0;
      pr.Freq = pr.Time = nullptr;
      for (int j = 0; j < st.CountBlade; ++j) pr.Ampl[j] = nullptr;
      return pr;
    }
    PairSeries& own = held.emplace_back(*data);
    pr.Size = int32_t(own.freq.size());
    pr.Freq = own.freq.data();
    pr.Time = own.time.data();
    for (size_t j = 0; j < own.ampl.size(); ++j) pr.Ampl[j] = own.ampl[j].data();
    return pr;
  }
};

// The first n values behind an address; none when the analysis left it null.
Samples copy(const float* p, int32_t n) { return p ? Samples(p, p + n) : Samples(); }

// What a pair's analysis left, to compare one pair's results across runs.
struct PairResults {
  std::vector<Samples> ampl, middle, stress, resonance;
  std::vector<float> mean, rms;
  float mean_pair;
  explicit PairResults(const TPair& p, int blades) : mean_pair(p.MeanPair) {
    for (int j = 0; j < blades; ++j) {
      ampl.push_back(copy(p.Ampl[j], p.Size));
      middle.push_back(copy(p.MiddleLine[j], p.Size));
      stress.push_back(copy(p.Stress[j], p.Size));
      resonance.push_back(copy(p.ResonanceCurve[j], p.Size));
      mean.push_back(+p.Mean[j]);
      rms.push_back(+p.RMS[j]);
    }
  }
  bool operator==(const PairResults&) const = default;
};

// A checked pair that recorded nothing (Size 0, no series) is analysed without a read of its
// missing series, in both regimes and both stage kinds; the pair beside it gets the results it
// gets alone.
TEST(EmptyPair, IsAnalysedWithoutReadingAndSparesTheOtherPair) {
  constexpr int kBlades = 3;
  for (TTypeStage type : {tsFree, tsBandag})
    for (TMode mode : {mdDynamic, mdStatic}) {
      SCOPED_TRACE(testing::Message() << (type == tsFree ? "free" : "shrouded") << " "
                                      << (mode == mdDynamic ? "run" : "steady"));
      const PairSeries data = series(kBlades, mode == mdStatic);
      Host both(mode), alone(mode);
      both.stage(0, type, kBlades);
      both.pair(0, 0, nullptr);
      both.pair(0, 1, &data);
      alone.stage(0, type, kBlades);
      alone.pair(0, 0, &data);
      ASSERT_NO_THROW(StageBlades(both.cfg.get(), nullptr));
      ASSERT_NO_THROW(StageBlades(alone.cfg.get(), nullptr));

      EXPECT_TRUE(PairResults(both.cfg->Stages[0].Pairs[1], kBlades) ==
                  PairResults(alone.cfg->Stages[0].Pairs[0], kBlades));
      const TPair& empty = both.cfg->Stages[0].Pairs[0];
      for (int j = 0; j < kBlades; ++j) {
        EXPECT_NE(+empty.MiddleLine[j], nullptr);  // an empty result the host releases as any other
        EXPECT_EQ(+empty.Mean[j], 0.0f);
        EXPECT_EQ(+empty.RMS[j], 0.0f);
      }
      EXPECT_EQ(+empty.MeanPair, 0.0f);
    }
}

// A run-up whose first speed sample is its lowest by more than dN (0 rpm in the revolution
// before the tacho locked) has a first band that ends before the first sample; the band walk
// goes on, and so does the run over the later stages.
TEST(RunUp, FirstSampleFarBelowTheRestDoesNotStopTheRun) {
  constexpr int kBlades = 2;
  for (uint16_t method : {0, 1}) {
    SCOPED_TRACE(method);
    Host host(mdDynamic);
    host.cfg->Method = method;
    host.cfg->thNumPoint = 3;  // no speed filter, so that the 0 rpm stays
    PairSeries locking = series(kBlades, false);
    locking.freq[0] = 0;
    const PairSeries plain = series(kBlades, false);
    host.stage(0, tsFree, kBlades);
    host.pair(0, 0, &locking);
    host.stage(1, tsBandag, kBlades);
    host.pair(1, 0, &locking);
    host.stage(2, tsFree, kBlades);
    host.pair(2, 0, &plain);
    ASSERT_NO_THROW(StageBlades(host.cfg.get(), nullptr));

    for (int s = 0; s < 3; ++s) {
      const TPair& p = host.cfg->Stages[s].Pairs[0];
      for (int j = 0; j < kBlades; ++j) {
        ASSERT_NE(+p.StallingOscill[j], nullptr) << s;
        // The resonance curve follows the bump at 2,000 rpm everywhere but the first sample.
        const Samples r = copy(p.ResonanceCurve[j], p.Size);
        for (size_t i = 1; i < r.size(); ++i) ASSERT_TRUE(std::isfinite(r[i])) << s << " " << i;
      }
      if (method == 0) {
        // The breakpoints stay within the series and begin at its start.
        const uint32_t* table = p.CmprssResnceCurve[kBlades - 1];
        ASSERT_GE(+p.CountInterval, 3) << s;
        EXPECT_EQ(table[0], 0u);
        EXPECT_EQ(table[p.CountInterval - 1], uint32_t(p.Size - 1));
        for (int32_t e = 0; e < p.CountInterval; ++e) EXPECT_LT(table[e], uint32_t(p.Size)) << s << " " << e;
      }
    }
  }
}

// The plane of a 5 x 5 calibration grid: k = 0.5 r + 2 s + 1.
Ttriad on_plane(float r, float s) { return Ttriad{r, s, 0.5f * r + 2 * s + 1}; }

std::vector<Ttriad> grid() {
  std::vector<Ttriad> t;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) t.push_back(on_plane(float(i), float(j)));
  return t;
}

// Just beyond an edge of a grid the nearest three table points lie on one line; the lookup
// takes the next point off it, so the plane still answers.
TEST(Physical2D, BeyondEachEdgeOfAGrid) {
  const std::vector<Ttriad> t = grid();
  const Ttriad beyond[] = {
      {2, -0.1f, 0},     {2, 4.1f, 0},      {-0.1f, 2, 0},     {4.1f, 3, 0},      // each edge, in line
      {1, -2, 0},        {3, 4.5f, 0},      {-0.1f, -0.1f, 0}, {4.2f, 4.05f, 0},  // further out, corners
      {1.5f, -0.01f, 0}, {4.001f, 0.5f, 0},                                       // ties along an edge
  };
  for (Ttriad q : beyond) {
    const float want = on_plane(q.r, q.s).k;
    EXPECT_NEAR(Physical2D(t.data(), int32_t(t.size()) - 1, q), want, 1e-5) << q.r << ", " << q.s;
    EXPECT_NEAR(q.k, want, 1e-5);
  }
}

// Through the shroud method: the displacement table is the grid, and a pair whose abscissa lies
// just outside it gets the plane's value as its displacement instead of 0.
TEST(Physical2D, AccumulationBeyondTheTable) {
  const std::vector<Ttriad> t = grid();
  SetBladesPairs(1, 1);
  SetTriadTable(int32_t(t.size()), t.data(), int32_t(t.size()) - 1, 1);
  const float arcs[] = {0}, angles[] = {0};
  SetAngularArcDim(angles, 0, arcs, 0);
  const int32_t counts[] = {2};
  const float readings[] = {2, 2}, abscissae[] = {-0.1f};
  accumulateI(counts, 0, 0, readings, 1, abscissae, 0);
  TBladePairArr xcur;
  xcur.assign(1, std::vector<float>(1, -1));
  GetXcur(xcur);
  FreeBladesPairs();
  // The mean reading, 2, is its distance from the arc and the second coordinate.
  EXPECT_NEAR(xcur[0][0], on_plane(-0.1f, 2).k, 1e-5);
}

// A table that lies on one line cannot give a plane: the lookup says so instead of answering 0.
TEST(Physical2D, ATableOnOneLineIsAnError) {
  const Ttriad line[] = {on_plane(0, 0), on_plane(1, 1), on_plane(2, 2), on_plane(3, 3), on_plane(1, 1)};
  Ttriad q{1, 0.2f, 0};
  EXPECT_THROW(Physical2D(line, 4, q), vexal::RangeError);
  Ttriad on{2, 2, 0};  // a point on a table point still answers for itself
  EXPECT_EQ(Physical2D(line, 4, on), on_plane(2, 2).k);
}

}  // namespace
