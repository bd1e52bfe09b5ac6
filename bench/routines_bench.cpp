// The heavy analysis routines per sample: the burst filter, the zone split over a speed run (by
// parabolas and by the moving mean) and the parabola trend removal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/band_scan.h"
#include "vexal/vexal.h"

namespace {

// Time per sample, shown by the benchmark tool in seconds with an SI prefix.
benchmark::Counter per_sample(size_t n) {
  return benchmark::Counter(double(n),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct SpeedRun {
  std::vector<float> speed, stress;
  // A run-up over 3,000 rpm with a resonance hump, scatter and the odd spike.
  explicit SpeedRun(size_t n) : speed(n), stress(n) {
    uint32_t s = 1;
    for (size_t i = 0; i < n; ++i) {
      s = s * 1664525u + 1013904223u;
      const double u = double(s >> 8) / double(1u << 24) - 0.5;
      const double rpm = 3000.0 * double(i) / double(n - 1);
      speed[i] = float(rpm + 2 * u);
      stress[i] = float(20 + 15 * std::exp(-std::pow((rpm - 1800) / 60, 2)) + 3 * u + (i % 97 == 0 ? 40 : 0));
    }
  }
};

void BM_RejectOutlyingData(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const SpeedRun run(n);
  std::vector<float> d;
  for (auto _ : state) {
    d = run.stress;
    benchmark::DoNotOptimize(RejectOutlyingData(d.data(), uint32_t(n), uint16_t(state.range(1)), 0, 5));
  }
  state.counters["per_sample"] = per_sample(n);
}
BENCHMARK(BM_RejectOutlyingData)->Args({4096, 2})->Args({4096, 8});

void zones(benchmark::State& state, bool plain_scan) {
  const size_t n = size_t(state.range(0));
  const double dN = double(state.range(1));
  const SpeedRun run(n);
  std::vector<float> r(n), t(n);
  uint32_t* table = static_cast<uint32_t*>(std::malloc(vexal::kBreakpointBlock * sizeof(uint32_t)));
  TZone *z1 = nullptr, *z2 = nullptr;
  int32_t c1 = 0, c2 = 0, entries = 0;
  for (auto _ : state) {
    vexal::analysis::find_zone_vibrations(run.stress.data(), run.speed.data(), r.data(), t.data(),
                                          uint32_t(n), dN, z1, c1, z2, c2, table, entries, 0, plain_scan);
    benchmark::DoNotOptimize(r.data());
  }
  std::free(table);
  state.counters["per_sample"] = per_sample(n);
  state.counters["bands"] = double(entries / 2);
}

void BM_FindZoneVibrations(benchmark::State& state) { zones(state, false); }
void BM_FindZoneVibrationsPlainScan(benchmark::State& state) { zones(state, true); }
BENCHMARK(BM_FindZoneVibrations)->Args({4096, 10})->Args({10000, 10})->Args({10000, 100});
BENCHMARK(BM_FindZoneVibrationsPlainScan)->Args({10000, 10})->Args({10000, 100});

// The moving mean (method 1) at half-widths h: the cost per sample, and in the same run the
// ratio of h against h = 10 (vs_h10).
double moving_mean_pass(const SpeedRun& run, double h, std::vector<float>& r, std::vector<float>& t) {
  uint32_t* table = nullptr;
  TZone *z1 = nullptr, *z2 = nullptr;
  int32_t c1 = 0, c2 = 0, entries = 0;
  const auto t0 = std::chrono::steady_clock::now();
  vexal::analysis::find_zone_vibrations(run.stress.data(), run.speed.data(), r.data(), t.data(),
                                        uint32_t(r.size()), h, z1, c1, z2, c2, table, entries, 1, false);
  benchmark::DoNotOptimize(r.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MovingMean(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const double h = double(state.range(1));
  const SpeedRun run(n);
  std::vector<float> r(n), t(n);
  for (auto _ : state) moving_mean_pass(run, h, r, t);
  state.counters["per_sample"] = per_sample(n);
  double at_h = 1e300, at_10 = 1e300;
  for (int k = 0; k < 5; ++k) {
    at_h = std::min(at_h, moving_mean_pass(run, h, r, t));
    at_10 = std::min(at_10, moving_mean_pass(run, 10, r, t));
  }
  state.counters["vs_h10"] = at_h / at_10;
}
BENCHMARK(BM_MovingMean)->Args({100000, 10})->Args({100000, 100})->Args({100000, 10000});

void BM_RejectMeanData(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const SpeedRun run(n);
  std::vector<float> y, fit(n);
  for (auto _ : state) {
    y = run.stress;
    RejectMeanData(run.speed.data(), y.data(), fit.data(), uint32_t(n));
    benchmark::DoNotOptimize(fit.data());
  }
  state.counters["per_sample"] = per_sample(n);
}
BENCHMARK(BM_RejectMeanData)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
