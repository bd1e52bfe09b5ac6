// A host for the stage analyses: a configuration object with series of known content that the
// test owns, as the host does, and a recorder for the progress procedure.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "vexal/vexal.h"

namespace vexal::test {

using Samples = std::vector<float>;

// One pair's series: speed (rpm), time (s) and one amplitude series (mm) per blade.
struct PairSeries {
  Samples freq, time;
  std::vector<Samples> ampl;
};

// Deterministic scatter in [-0.5, 0.5).
class Scatter {
 public:
  explicit Scatter(uint32_t seed) : s_(seed) {}
  double operator()() {
    s_ = s_ * 1664525u + 1013904223u;
    return double(s_ >> 8) / double(1u << 24) - 0.5;
  }

 private:
  uint32_t s_;
};

inline constexpr double kBumpRpm = 2000;
inline constexpr double kPi = 3.14159265358979323846;

// A run-up from 1,000 to 3,000 rpm, one rpm per revolution. Every blade's amplitude is a slow
// parabola over speed plus a resonance bump of 0.1 mm at 2,000 rpm and 0.002 mm of scatter.
// With `spikes`, one revolution's speed reads 400 rpm high and one amplitude 2 mm high.
inline PairSeries run_up(int blades, bool spikes = false, uint32_t seed = 7) {
  constexpr int n = 2001;
  PairSeries r;
  Scatter u(seed);
  for (int i = 0; i < n; ++i) {
    r.freq.push_back(float(1000 + i));
    r.time.push_back(float(0.05 * i));
  }
  for (int j = 0; j < blades; ++j) {
    Samples a;
    for (int i = 0; i < n; ++i) {
      const double f = r.freq[size_t(i)], x = (f - 2000) / 1000;
      a.push_back(float(1 + 0.01 * j + 0.05 * x * x + 0.1 * std::exp(-std::pow((f - kBumpRpm) / 30, 2)) +
                        0.002 * u()));
    }
    r.ampl.push_back(std::move(a));
  }
  if (spikes) {
    r.freq[500] += 400;
    r.ampl[0][1300] += 2;
  }
  return r;
}

// A steady state at about 3,000 rpm: blade j oscillates symmetrically by 0.05 mm about
// 1 + 0.01 j mm, with a little scatter.
inline PairSeries steady(int blades, int n = 1000, uint32_t seed = 11) {
  PairSeries r;
  Scatter u(seed);
  for (int i = 0; i < n; ++i) {
    r.freq.push_back(float(3000 + u()));
    r.time.push_back(float(0.02 * i));
  }
  for (int j = 0; j < blades; ++j) {
    Samples a;
    for (int i = 0; i < n; ++i)
      a.push_back(float(1 + 0.01 * j + 0.05 * std::sin(2 * kPi * i / 50) + 0.001 * u()));
    r.ampl.push_back(std::move(a));
  }
  return r;
}

// The configuration object and the series it points to. Results are released at the end, as a
// host that keeps none of them would.
class StageHost {
 public:
  StageHost() : cfg_(std::make_unique<TCfgZov>("@ZOV")) {
    TCfgZov& c = *cfg_;
    c.Mode = mdDynamic;
    c.Method = 0;
    c.dN = 100;
    c.LoTaho = 5;
    c.HiTaho = 100;
    c.thNumPoint = 0x8000 | 3;
    c.LoAmpl = 0.05;
    c.HiAmpl = 0.5;
    c.mgNumPoint = 0x8000 | 3;
    c.c = 0.1f;
    c.b1 = 0.2f;
  }
  ~StageHost() { ReleaseResults(*cfg_); }

  TCfgZov& cfg() { return *cfg_; }
  TCfgZov* operator->() { return cfg_.get(); }

  // Stage s of the given kind with `pairs` pairs of `blades` blades; CountStage covers it.
  TStage& stage(int s, TTypeStage type, int blades, int pairs) {
    TStage& st = cfg_->Stages[s];
    st.TypeStage = type;
    st.CountBlade = uint16_t(blades);
    st.CountPairs = uint16_t(pairs);
    st.Diametr = 1000;
    st.KfSigma = 2.5f;
    st.BIn = 30;
    st.Q = 1.5f;
    if (cfg_->CountStage < s + 1) cfg_->CountStage = uint16_t(s + 1);
    return st;
  }

  // Hands a copy of the series to pair p of stage s, checked; the copy lives as long as the host.
  TPair& attach(int s, int p, const PairSeries& series, bool checked = true) {
    PairSeries& own = held_.emplace_back(series);
    TPair& pair = cfg_->Stages[s].Pairs[p];
    pair.Checked = checked;
    pair.Freq = own.freq.data();
    pair.Time = own.time.data();
    pair.Size = int32_t(own.freq.size());
    pair.Base = 50;
    for (size_t j = 0; j < own.ampl.size(); ++j) pair.Ampl[j] = own.ampl[j].data();
    return pair;
  }

 private:
  std::unique_ptr<TCfgZov> cfg_;
  std::deque<PairSeries> held_;
};

// What the progress procedure was called with.
struct ProgressLog {
  static std::vector<std::pair<uint16_t, uint16_t>>& calls() {
    static std::vector<std::pair<uint16_t, uint16_t>> c;
    return c;
  }
  static void record(uint16_t a, uint16_t b) { calls().emplace_back(a, b); }
  // 1, 2, ..., blades for each of `pairs` pairs, always with 0.
  static std::vector<std::pair<uint16_t, uint16_t>> expected(std::vector<int> blades_per_pair) {
    std::vector<std::pair<uint16_t, uint16_t>> e;
    for (int b : blades_per_pair)
      for (int j = 1; j <= b; ++j) e.emplace_back(uint16_t(j), uint16_t(0));
    return e;
  }
};

// A field of a packed record by value: the checks would bind references to it, which may be
// misaligned.
template <class T>
T val(T v) {
  return v;
}

// A copy of the first n values behind an address.
inline Samples copy(const float* p, int32_t n) { return Samples(p, p + n); }

// The tip speed of a rotor of diameter d (mm) at f rpm.
inline double tip_speed(double d, double f) { return (d / 2) * (kPi * f / 30); }

}  // namespace vexal::test
